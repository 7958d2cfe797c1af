/*
 * Turns values into the coded texts of the key/value table and back. Writing first normalises the
 * array in place, then appends its escaped elements, with a newline after each element or row and
 * a tab after each cell. Reading splits at those same characters and converts piece by piece
 * according to the code. Escaping leaves no raw newline or tab inside an element, so splitting
 * must come before unescaping, and both directions must agree on separators, marker and escapes.
 */
#include "save/SqlTextForm.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

using platform::Value;

constexpr std::array<std::string_view, 5> kElementTypes = {"I", "S", "B", "N", "UI"};
// Starts a line of a two-level form that holds a plain element rather than a row. An escaped text
// never starts with it, since a backslash there is always followed by "\\", "n" or "t".
constexpr std::string_view kPlainLine = "\\p";

// The element type of a vector code ("I" of "VI" and "VVI"), and whether it has two levels.
std::string_view elementType(std::string_view code, bool& twoLevels) {
    // "VVUI" sets twoLevels and leaves "UI"; "VI" leaves "I". The code must already be known to
    // start with "V", because the first letter is cut off unseen.
    twoLevels = code.starts_with("VV");
    return code.substr(twoLevels ? 2 : 1);
}

bool isMissing(const Value& array, std::size_t i) {
    const Value& v = array[i];
    // Null is not counted as missing, so it survives normalising and is written as a text of its
    // own.
    return array.isHole(i) || v.isUndefined() || (v.isNumber() && std::isnan(v.asNumber())) ||
           (v.isText() && v.asText() == "undefined");
}

// An element of a vector converted to its element type.
Value toElement(const Value& array, std::size_t i, std::string_view type) {
    const bool missing = isMissing(array, i);
    const Value& v = array[i];
    if (type == "I") return Value(missing ? 0 : v.toInt());
    if (type == "UI") return Value(missing ? 0u : v.toUint());
    if (type == "N") {
        // A present value can still convert to NaN, so the result is tested again and becomes 0 as
        // a missing one does.
        const double n = v.toNumber();
        return Value(missing || std::isnan(n) ? 0.0 : n);
    }
    if (type == "B") return Value(!missing && v.toBoolean());
    // "S": texts, and null.
    if (missing) return Value("");
    // Null has to stay null here; it is then written as "null", which readVectorElement turns back
    // into null.
    if (v.isNull()) return Value::null();
    return Value(v.toString());
}

void normaliseArray(Value& array) {
    for (std::size_t i = 0; i < array.size(); ++i)
        if (isMissing(array, i)) array.set(i, Value(""));
}

void normaliseVector(Value& array, std::string_view type) {
    for (std::size_t i = 0; i < array.size(); ++i) array.set(i, toElement(array, i, type));
}

std::string elementText(const Value& v) {
    return SqlTextForm::escapeElement(v.toString());
}

Value readArrayElement(std::string_view piece) {
    // The raw piece is compared, so a text element "true" also comes back as a Boolean.
    if (piece == "true") return Value(true);
    if (piece == "false") return Value(false);
    return Value(SqlTextForm::unescapeElement(piece));
}

Value readVectorElement(std::string_view piece, std::string_view type) {
    if (type == "I") return Value(Value::doubleToInt(Value::parseNumber(piece)));
    if (type == "UI") return Value(Value(Value::parseNumber(piece)).toUint());
    if (type == "N") return Value(Value::parseNumber(piece));
    // Anything but "true" is false, including an empty or damaged piece.
    if (type == "B") return Value(piece == "true");
    if (piece == "null" || piece == "undefined") return Value::null();
    return Value(SqlTextForm::unescapeElement(piece));
}

// The pieces of a text ended by separators; a last piece without a separator after it is kept
// when it is not empty (a text cut short loses nothing that was whole).
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The loop ends once start reaches the end, so a final separator adds no empty piece: "a\n"
    // gives one piece, "a\n\n" gives "a" and an empty one, and an empty text gives none. That
    // keeps an empty array apart from an array of one empty text.
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

template <class ReadElement>
Value readLevel(std::string_view text, ReadElement readElement) {
    Value out = Value::array();
    for (std::string_view piece : pieces(text, '\n')) out.push(readElement(piece));
    return out;
}

template <class ReadElement>
Value readRow(std::string_view line, ReadElement readElement) {
    // An empty line gives a row without elements, while a line of one tab gives a row with one
    // empty text.
    Value row = Value::array();
    for (std::string_view piece : pieces(line, '\t')) row.push(readElement(piece));
    return row;
}

}  // namespace

bool SqlTextForm::isVectorCode(std::string_view code) {
    if (!code.starts_with("V")) return false;
    bool twoLevels = false;
    // The rest of the code must match an element type as a whole, so "V" and "VV" alone are
    // refused.
    const std::string_view type = elementType(code, twoLevels);
    for (std::string_view t : kElementTypes)
        if (type == t) return true;
    return false;
}

bool SqlTextForm::isKnownCode(std::string_view code) {
    return code == PLAIN || code == ARRAY || code == ARRAY_ARRAY || isVectorCode(code);
}

std::string SqlTextForm::typeCodeOf(const Value& value, std::string_view vectorCode) {
    if (value.isObject() || value.isBytes()) return {};
    if (!value.isArray()) return std::string(PLAIN);
    // The declared code wins without a look at the elements; write converts them to fit it later.
    if (isVectorCode(vectorCode)) return std::string(vectorCode);
    for (std::size_t i = 0; i < value.size(); ++i)
        if (value[i].isArray()) return std::string(ARRAY_ARRAY);
    return std::string(ARRAY);
}

void SqlTextForm::normalise(Value& array, std::string_view code) {
    if (!array.isArray()) return;
    if (code == ARRAY) {
        normaliseArray(array);
    } else if (code == ARRAY_ARRAY) {
        normaliseArray(array);
        // The rows are changed through at(), inside the caller's array, after the outer level has
        // had its own gaps filled.
        for (std::size_t i = 0; i < array.size(); ++i)
            if (array[i].isArray()) normaliseArray(array.at(i));
    } else if (isVectorCode(code)) {
        bool twoLevels = false;
        const std::string_view type = elementType(code, twoLevels);
        if (!twoLevels) {
            normaliseVector(array, type);
            return;
        }
        for (std::size_t i = 0; i < array.size(); ++i) {
            // The replacement must come first, since the next line treats the element as a row.
            // Under "VVI", [1, [2]] becomes [[], [2]].
            if (!array[i].isArray()) array.set(i, Value::array());
            normaliseVector(array.at(i), type);
        }
    }
}

std::string SqlTextForm::write(Value& value, std::string_view code) {
    if (code == PLAIN || !value.isArray()) {
        if (value.isBoolean()) return value.asBoolean() ? "true" : "false";
        return value.toString();
    }
    normalise(value, code);
    bool twoLevels = code == ARRAY_ARRAY;
    // Called just for its second argument; the returned element type is not needed because
    // normalise has already converted the elements.
    if (isVectorCode(code)) elementType(code, twoLevels);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Value& element = value[i];
        if (!twoLevels) {
            out += elementText(element);
        } else if (element.isArray()) {
            for (std::size_t j = 0; j < element.size(); ++j) out += elementText(element[j]) + "\t";
        } else {
            // The marker keeps a plain element apart from a row of one cell. With "AA", [1, ["a",
            // "b"]] becomes "\p1\n" followed by "a\tb\t\n".
            out += std::string(kPlainLine) + elementText(element);
        }
        out += "\n";
    }
    return out;
}

Value SqlTextForm::read(std::string_view text, std::string_view code) {
    if (code == ARRAY) return readLevel(text, readArrayElement);
    if (code == ARRAY_ARRAY)
        return readLevel(text, [](std::string_view line) {
            // The marker is looked for before the line is split into cells. Two-level vectors need
            // no such test, since normalise has made a row of each of their elements.
            if (line.starts_with(kPlainLine)) return readArrayElement(line.substr(kPlainLine.size()));
            return readRow(line, readArrayElement);
        });
    if (isVectorCode(code)) {
        bool twoLevels = false;
        const std::string_view type = elementType(code, twoLevels);
        auto element = [type](std::string_view piece) { return readVectorElement(piece, type); };
        if (!twoLevels) return readLevel(text, element);
        return readLevel(text, [&element](std::string_view line) { return readRow(line, element); });
    }
    if (text == "true") return Value(true);
    if (text == "false") return Value(false);
    return Value(std::string(text));
}

bool SqlTextForm::looseEquals(const Value& a, const Value& b) {
    // Settled first so that null never equals 0, false or an empty text.
    if (a.isNullish() || b.isNullish()) return a.isNullish() && b.isNullish();
    // The Boolean becomes a number and the comparison starts again, so true equals 1 and also the
    // text "1". Each such call removes one Boolean, which bounds the recursion.
    if (a.isBoolean()) return looseEquals(Value(a.asBoolean() ? 1 : 0), b);
    if (b.isBoolean()) return looseEquals(a, Value(b.asBoolean() ? 1 : 0));
    if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
    if (a.isNumber() && b.isText()) return a.asNumber() == Value::parseNumber(b.asText());
    if (a.isText() && b.isNumber()) return Value::parseNumber(a.asText()) == b.asNumber();
    if (a.isText() && b.isText()) return a.asText() == b.asText();
    return a == b;
}

std::string SqlTextForm::escapeElement(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string SqlTextForm::unescapeElement(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash at the very end has no partner and is kept as it is.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // Consuming both characters of a pair keeps an escaped backslash followed by "n" from
        // being taken for a newline. An unknown pair is kept whole.
        const char next = text[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '\\')
            out += '\\';
        else
            out.append({c, next});
    }
    return out;
}
