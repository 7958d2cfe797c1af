#pragma once
// Asks the maker's server for a movie address; nothing in the game calls it.
#include <string>

class MyMovie {
  public:
    void _get_movie_url(const std::string&, int) {}
    std::string movie_url;
};
