#pragma once
// A value of type T or a StorageError; StorageResult<> (void) is success or an error.
// Accessing value() of a failed result, or error() of a successful one, is a programming error
// (checked by assert in debug builds).
#include <cassert>
#include <utility>
#include <variant>

#include "platform/storage/StorageError.h"

namespace platform {

template <class T = void>
class StorageResult {
  public:
    StorageResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    StorageResult(StorageError error) : state_(std::in_place_index<1>, error) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    StorageError error() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T valueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

  private:
    std::variant<T, StorageError> state_;
};

template <>
class StorageResult<void> {
  public:
    StorageResult() = default;
    StorageResult(StorageError error) : failed_(true), error_(error) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    StorageError error() const {
        assert(failed_);
        return error_;
    }

  private:
    bool failed_ = false;
    StorageError error_ = StorageError::Io;
};

}  // namespace platform
