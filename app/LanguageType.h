#pragma once
// The two language types. The same texts label the language frames of every language-dependent
// clip: such a clip goes to and rests on the frame labelled with the language type in use.
#include <string>

class LanguageType {
  public:
    static inline const std::string ENGLISH = "en";
    static inline const std::string CHINESE = "zh";
};
