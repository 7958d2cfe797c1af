#pragma once
// How the key/value table stores a value: a type code and a text.
//
//   "P"    a plain value (number, text, Boolean): the value's own text ("true"/"false" for a
//          Boolean, the shortest round-trip text for a number); reads back as the text, with
//          "true" and "false" as Booleans.
//   "A"    an array without arrays among its elements: each element's text and "\n"; reads back
//          as texts, "true" and "false" as Booleans.
//   "AA"   an array with at least one array among its elements: for an array element each of its
//          elements' text and "\t", then "\n"; for any other element the marker "\p", its text and
//          "\n". Reads back as arrays of texts (and the other elements as themselves).
//   "VI", "VS", "VB", "VN", "VUI"        a vector of 32-bit integers, texts, Booleans, numbers or
//          unsigned 32-bit integers: as "A", each piece converted to the element type on reading.
//   "VVI", "VVS", "VVB", "VVN", "VVUI"   a vector of such vectors: as "AA".
//
// A vector is an array whose key the store declares with a vector code. Element texts escape the
// separators and the escape character ("\n" as "\\n", tab as "\\t", "\\" as "\\\\"), so a text
// holding either reads back whole.
//
// Before an array is written its elements are put in order, in the caller's array as well:
// absent elements, NaN and the text "undefined" become the empty text (0 in a vector of numbers,
// false in one of Booleans); a vector's elements are converted to its element type (the rows of a
// two-level vector to vectors, anything else there to an empty row). A null element of an array
// is written "null" and reads back as that text; in a vector of texts "null" and "undefined" read
// back as null.
#include <string>
#include <string_view>

#include "platform/storage/Value.h"

class SqlTextForm {
  public:
    static constexpr std::string_view PLAIN = "P";
    static constexpr std::string_view ARRAY = "A";
    static constexpr std::string_view ARRAY_ARRAY = "AA";

    // "VI" ... "VUI" and "VVI" ... "VVUI".
    static bool isVectorCode(std::string_view code);
    static bool isKnownCode(std::string_view code);

    // The type code for a value stored under a key declared with vectorCode (empty when the key
    // holds no vector): "P" for plain and null values, "A"/"AA" for arrays, the vector code for an
    // array under a vector key; empty for what the table cannot hold (keyed objects, byte blocks).
    static std::string typeCodeOf(const platform::Value& value, std::string_view vectorCode = {});

    // Puts the elements of an array or vector in order for its code (see above).
    static void normalise(platform::Value& array, std::string_view code);
    // The text form of a value of that code; arrays are normalised first.
    static std::string write(platform::Value& value, std::string_view code);
    // The value a text of that code reads back as (an unknown code reads as the plain text).
    static platform::Value read(std::string_view text, std::string_view code);

    // The equality a flush uses for plain values: same kinds compare directly, a number against a
    // text compares with the text read as a number ("5" equals 5), a Boolean compares as 0 or 1,
    // null and undefined equal only each other.
    static bool looseEquals(const platform::Value& a, const platform::Value& b);

    // Separator escaping of element texts.
    static std::string escapeElement(std::string_view text);
    static std::string unescapeElement(std::string_view text);
};
