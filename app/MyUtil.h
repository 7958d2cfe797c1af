#pragma once
// Static helpers used across the game: the table splitter, trimming, random integers, opening web
// and store pages, stage positions, full-width digits, number texts and a few unused helpers.
// Texts are UTF-8; character-level helpers work on code points.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Point.h"

namespace platform {
class BitmapData;
class DisplayObject;
}  // namespace platform

class MyUtil {
  public:
    using Rows = std::vector<std::vector<std::string>>;

    // The table splitter. The text's line breaks are CRs. The whole text is trimmed and split into
    // lines; the first empty line ends the table (a line of blanks is not empty: it gives a row
    // without cells). Each line taken is trimmed and split on the separator, and its first empty
    // piece ends the row. Rows are numbered from rowStart and cells from colStart (the entries
    // before them are left empty; a negative start counts as 0). Cells are not trimmed.
    static Rows textFieldToArrayArray(std::string_view text, std::string_view separator, int rowStart = 1,
                                      int colStart = 1);
    // The text without the spaces, LFs and CRs at its start and its end (tabs stay).
    static std::string trim(std::string_view text);
    // A uniform integer from min to max, both included, from the runtime's random source.
    static int xGetRandom(int min, int max);
    // Opens the address in the system browser or store; any failure is ignored.
    static void webOpen(const std::string& address);
    // Opens the store's review page of this application.
    static void _review();
    // The stage position of the object's origin, through every ancestor's transform.
    static platform::Point getGlobalPoint(const platform::DisplayObject& object);
    // Every ASCII digit replaced by its full-width form ("0" becomes U+FF10).
    static std::string Han2Zen(std::string_view text);
    // True when the device language is Japanese ("ja").
    static bool checkJP();
    // The decimal text with "," after every digit followed by a multiple of three digits up to the
    // next non-digit (inside a fraction as well): 1234567 gives "1,234,567".
    static std::string numberFormat(double n);
    static std::string numberFormat(std::string_view text);

    // Unused by the game.
    // A new transparent bitmap of int(width * scale) x int(height * scale) holding the bitmap drawn
    // scaled; null when that size is not positive.
    static std::shared_ptr<platform::BitmapData> createReSizeBitmapData(const platform::BitmapData& bitmap,
                                                                        double scale);
    // start 0: the trimmed text split on the separator, empty pieces included. Otherwise the pieces
    // up to the first empty one, at indices start, start + 1, ... (the entries before are empty).
    static std::vector<std::string> textFieldToArray(std::string_view text, std::string_view separator,
                                                     int start = 1);
    // Every occurrence of find, left to right and without overlap, replaced (an empty find changes
    // nothing).
    static std::string xReplace(std::string_view text, std::string_view find, std::string_view replacement);
    // The integer part of |n| zero-padded and cut to its last `width` characters, then "." and the
    // fraction digits when n has any; "-" in front of a negative n.
    static std::string formatZero(double n, int width);
    // The decimal text with the marks 万, 億, 兆, 京, 垓 before every fourth character from the right
    // while characters remain on the left (none after the fifth); 1e16 is written 9999999999999999.
    static std::string numberFormatJP(double n);
    // The press brightness rule applied to any object, its opacity kept: v < 0 darkens (multipliers
    // 1 + v), v > 0 brightens (multipliers 1 - v, offsets 255 v), 0 resets.
    static void meidoChange(platform::DisplayObject& clip, double v);
    // Hours, minutes and seconds, two digits at least; 0 or less gives "00", "00", "00".
    static std::array<std::string, 3> secToArray(double seconds);
    // Opens the maker server's message share page with the application's name, the text and the
    // application's page.
    static void _line(const std::string& text);
    // Opens the maker server's post page with the text.
    static void _fb(const std::string& text);
    // The object's x and y plus those of each ancestor up the chain of clips (stopping at the first
    // ancestor that is not a clip); scale and rotation are not applied.
    static platform::Point localToStage(const platform::DisplayObject& object);

    // Code points of UTF-8 text (ill-formed bytes read as U+FFFD) and back.
    static std::u32string toCodePoints(std::string_view text);
    static std::string fromCodePoints(std::u32string_view codePoints);
    // Percent-encodes the UTF-8 bytes of the text, keeping A-Z a-z 0-9 and - _ . ! ~ * ' ( ).
    static std::string urlEscape(std::string_view text);
    // "http://" + host + path on the maker server (the document object's domain).
    static std::string serverAddress(const std::string& path);
};
