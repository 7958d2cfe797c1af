#pragma once
#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/library/ClipSymbol.h"

namespace platform {

// What a library name stands for.
enum class SymbolKind { None, Clip, Bitmap, Sound };

// Symbols that a library builds on request instead of reading them from its symbol files (an
// application's generated artwork: symbols made from one drawing per level, say). A source is
// registered with the library under the name prefixes it answers for (Library::addSymbolSource);
// the library asks it only about names with one of its prefixes that no symbol file declares, and
// keeps what it builds like any other symbol.
class SymbolSource {
  public:
    virtual ~SymbolSource() = default;

    // Whether the name has one of the source's forms, buildable or not.
    virtual bool claims(const std::string& name) const = 0;
    // What the name is when the source can build it now (None when it cannot).
    virtual SymbolKind kind(const std::string& name) = 0;
    // The built symbol (null when the name is not one of this kind or cannot be built).
    virtual std::shared_ptr<const ClipSymbol> clip(const std::string& name) = 0;
    virtual std::shared_ptr<BitmapData> bitmap(const std::string& name) = 0;
    // The file a claimed name is built from, and whether it is there (a catalogue reports a missing
    // file once instead of every name made from it).
    virtual std::string sourceFile(const std::string& name) const = 0;
    virtual bool hasSourceFile(const std::string& name) const = 0;
};

}  // namespace platform
