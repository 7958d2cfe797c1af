/*
 * Keeps an ordered journal of what extensions did and turns it into log lines, filtered lists and
 * a JSON-lines dump. The add functions fill an entry and hand it to push(), which stamps, logs and
 * stores it; a call that may cause further entries goes through beginCall() and endCall() instead,
 * linked by the returned sequence number. Entries are stored unmasked, and the query functions
 * return them that way. Masking is applied in logLine() and toJsonLines(), so a secret registered
 * late still covers older entries in a later dump, but not log lines already written.
 */
#include "platform/ext/SdkRecord.h"

#include <cstdio>
#include <fstream>

#include "platform/app/Clock.h"
#include "platform/core/Log.h"
#include "platform/storage/Json.h"

namespace platform::ext {

std::int64_t SdkRecord::nowMs() const {
    return clock_ ? clock_->millisSinceStart() : 0;
}

void SdkRecord::push(SdkEntry e) {
    e.ms = nowMs();
    e.seq = nextSeq_++;
    // Logged before the store below, because the move leaves e without its contents.
    log(logLine(e));
    // At 200000 entries the oldest 50000 go in one block, so the costly shift of the vector's
    // front happens once per 50000 additions instead of on each one. The append then brings the
    // size to 150001.
    if (entries_.size() >= kMaxEntries) {
        entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 4);
        truncated_ = true;
    }
    entries_.push_back(std::move(e));
}

void SdkRecord::addCall(const std::string& ext, const std::string& name, const std::vector<Value>& args,
                        const Value& ret, const std::string& error) {
    SdkEntry e;
    e.kind = SdkEntry::Kind::Call;
    e.ext = ext;
    e.name = name;
    e.args = args;
    e.ret = ret;
    e.error = error;
    push(std::move(e));
}

// Stores the call without logging it, since the answer is not known yet; endCall() writes the log
// line. In the journal the call therefore stands ahead of the faults and events it causes, while
// in the log it comes after them. The result is a sequence number, not an index, because trimming
// shifts indices.
std::uint64_t SdkRecord::beginCall(const std::string& ext, const std::string& name,
                                   const std::vector<Value>& args) {
    SdkEntry e;
    e.kind = SdkEntry::Kind::Call;
    e.ext = ext;
    e.name = name;
    e.args = args;
    e.ms = nowMs();
    e.seq = nextSeq_++;
    if (entries_.size() >= kMaxEntries) {
        entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 4);
        truncated_ = true;
    }
    entries_.push_back(std::move(e));
    return entries_.back().seq;
}

// Searches from the newest entry back, as a returning call is usually near the end. If the entry
// was trimmed or cleared while the call ran, nothing is changed or logged.
void SdkRecord::endCall(std::uint64_t seq, const Value& ret, const std::string& error) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->seq != seq) continue;
        it->ret = ret;
        it->error = error;
        log(logLine(*it));
        return;
    }
}

void SdkRecord::addStatus(const std::string& ext, const std::string& code, const std::string& level) {
    SdkEntry e;
    e.kind = SdkEntry::Kind::Status;
    e.ext = ext;
    e.code = code;
    e.level = level;
    push(std::move(e));
}

void SdkRecord::addFault(const std::string& ext, const std::string& text) {
    SdkEntry e;
    e.kind = SdkEntry::Kind::Fault;
    e.ext = ext;
    e.text = text;
    push(std::move(e));
}

void SdkRecord::addEvent(const std::string& ext, const std::string& text) {
    SdkEntry e;
    e.kind = SdkEntry::Kind::Event;
    e.ext = ext;
    e.text = text;
    push(std::move(e));
}

// An empty ext selects every extension, here and in the queries below. The results are copies, so
// they stay valid when later additions trim or move the stored entries.
std::vector<SdkEntry> SdkRecord::calls(const std::string& ext) const {
    std::vector<SdkEntry> out;
    for (auto& e : entries_)
        if (e.kind == SdkEntry::Kind::Call && (ext.empty() || e.ext == ext)) out.push_back(e);
    return out;
}

std::vector<std::string> SdkRecord::callNames(const std::string& ext) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.kind == SdkEntry::Kind::Call && (ext.empty() || e.ext == ext)) out.push_back(e.name);
    return out;
}

std::vector<SdkEntry> SdkRecord::statuses(const std::string& ext) const {
    std::vector<SdkEntry> out;
    for (auto& e : entries_)
        if (e.kind == SdkEntry::Kind::Status && (ext.empty() || e.ext == ext)) out.push_back(e);
    return out;
}

std::vector<std::string> SdkRecord::faults(const std::string& ext) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.kind == SdkEntry::Kind::Fault && (ext.empty() || e.ext == ext)) out.push_back(e.text);
    return out;
}

std::vector<std::string> SdkRecord::events(const std::string& ext) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.kind == SdkEntry::Kind::Event && (ext.empty() || e.ext == ext)) out.push_back(e.text);
    return out;
}

// The sequence counter runs on and the secrets stay. A call still in progress during a clear thus
// cannot have its number matched by a newer entry.
void SdkRecord::clear() {
    entries_.clear();
    truncated_ = false;
}

// The map is keyed by value: a second value under the same name leaves the first one masked as
// well, while the same value under another name takes that name.
void SdkRecord::setSecret(const std::string& name, const std::string& value) {
    if (value.size() < 4) return;  // too short to mask without hiding ordinary texts
    secrets_[value] = name;
}

std::string SdkRecord::secretName(const std::string& text) const {
    auto it = secrets_.find(text);
    return it == secrets_.end() ? std::string() : it->second;
}

std::string SdkRecord::mask(const std::string& text) const {
    std::string out = text;
    for (auto& [value, name] : secrets_) {
        std::string stand = "<" + name + ">";
        // The search resumes behind the inserted text, otherwise a name that contains its own
        // value would be replaced without end. With "abcd1234" registered as KEY, "id=abcd1234;"
        // matches at 3, becomes "id=<KEY>;" and is searched on from 8.
        for (std::size_t at = out.find(value); at != std::string::npos;
             at = out.find(value, at + stand.size()))
            out.replace(at, value.size(), stand);
    }
    return out;
}

// Builds a masked copy for output and recurses through arrays and objects, so nested texts and
// numbers are covered; the stored value is left alone.
Value SdkRecord::maskValue(const Value& v) const {
    switch (v.kind()) {
        case Value::Kind::Text:
            return Value(mask(v.asText()));
        case Value::Kind::Bytes:
            return Value("<" + std::to_string(v.size()) + " bytes>");
        // JSON has no undefined, so it is written as null.
        case Value::Kind::Undefined:
            return Value::null();
        // A number is compared as a whole through its decimal text: 123456 is hidden if "123456"
        // is registered, but not if only "1234" is.
        case Value::Kind::Number: {
            std::string name = secretName(Value::numberToString(v.asNumber()));
            return name.empty() ? v : Value("<" + name + ">");
        }
        case Value::Kind::Array: {
            Value out = Value::array();
            for (std::size_t i = 0; i < v.size(); ++i) out.push(maskValue(v[i]));
            return out;
        }
        case Value::Kind::Object: {
            Value out = Value::object();
            for (auto& entry : v.entries()) out.set(entry.key, maskValue(entry.value));
            return out;
        }
        default:
            return v;
    }
}

std::string SdkRecord::logLine(const SdkEntry& e) const {
    switch (e.kind) {
        case SdkEntry::Kind::Call: {
            Value args = Value::array();
            for (auto& a : e.args) args.push(maskValue(a));
            std::string line = "sdk " + e.ext + ": " + e.name + " " + toJson(args);
            // A failed call shows its error in place of an answer.
            if (!e.error.empty()) return line + " failed: " + mask(e.error);
            // An undefined answer is left out here, whereas the dump writes it as "ret":null.
            if (!e.ret.isUndefined()) line += " -> " + toJson(maskValue(e.ret));
            return line;
        }
        case SdkEntry::Kind::Status:
            return "sdk " + e.ext + ": status " + mask(e.code) + " " + mask(e.level);
        case SdkEntry::Kind::Fault:
            return "sdk " + e.ext + ": FAULT " + mask(e.text);
        case SdkEntry::Kind::Event:
            return mask(e.text);
    }
    // Reached only if kind holds a value outside the enum, as each case above returns.
    return {};
}

std::string SdkRecord::toJsonLines() const {
    std::string out;
    // Tells a reader of the dump that the oldest entries were dropped and the journal does not
    // start at the beginning.
    if (truncated_) out += "{\"truncated\":true}\n";
    for (auto& e : entries_) {
        Value line = Value::object();
        line.set("t", static_cast<double>(e.ms));
        line.set("ext", e.ext);
        switch (e.kind) {
            case SdkEntry::Kind::Call: {
                line.set("call", e.name);
                Value args = Value::array();
                for (auto& a : e.args) args.push(maskValue(a));
                line.set("args", std::move(args));
                line.set("ret", maskValue(e.ret));
                if (!e.error.empty()) line.set("error", mask(e.error));
                break;
            }
            case SdkEntry::Kind::Status:
                line.set("status", mask(e.level));
                line.set("code", mask(e.code));
                break;
            case SdkEntry::Kind::Fault:
                line.set("fault", mask(e.text));
                break;
            case SdkEntry::Kind::Event:
                line.set("event", mask(e.text));
                break;
        }
        out += toJson(line);
        out += '\n';
    }
    return out;
}

// Writes to a temporary file beside the target and renames it at the end, so a failed write leaves
// an earlier dump at path untouched.
bool SdkRecord::write(const std::string& path) const {
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            log("sdk: cannot write " + path);
            return false;
        }
        f << toJsonLines();
        // Flushing forces buffered data out, so that a full disk, for example, shows in the stream
        // state tested next. The enclosing block then closes the file before it is renamed.
        f.flush();
        if (!f) {
            log("sdk: cannot write " + path);
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        log("sdk: cannot write " + path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::ext
