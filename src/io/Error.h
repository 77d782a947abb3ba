#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/Cause.h"

namespace vantrel::io {

// One failure, whichever layer found it: its cause (Cause.h), the arguments of the cause's
// text (%1, %2 ...), the system's error number for Cause::System, the file it concerns (which
// vantrel-cli writes before the text, "SUBJECT: TEXT"), and the error beneath it, when one
// caused it (a decoder's cause beneath the composer's "读入图片文件失败", say). Its texts are
// made only when it is shown, in the language of whoever shows it (ErrorText.h). An error of
// a cause alone takes no memory, so that running out of memory can be said.
class Error {
public:
    Error() = default;  // Cause::Unknown
    Error(Cause cause) : m_cause(cause) {}
    // Copies take the reasons beneath with them (a chain of one or two, mostly).
    Error(const Error& other)
        : m_cause(other.m_cause),
          m_errnum(other.m_errnum),
          m_arguments(other.m_arguments),
          m_subject(other.m_subject),
          m_reason(other.m_reason ? std::make_unique<Error>(*other.m_reason) : nullptr) {}
    Error(Error&&) noexcept = default;
    Error& operator=(const Error& other) {
        if (this != &other) *this = Error(other);
        return *this;
    }
    Error& operator=(Error&&) noexcept = default;
    ~Error() = default;
    // The system's error `errnum` (an errno value).
    static Error system(int errnum) {
        Error error(Cause::System);
        error.m_errnum = errnum;
        return error;
    }

    // The same error with one argument more (the next %n of its text), the file it concerns,
    // or the error beneath it.
    Error& with(std::string argument) & {
        m_arguments.push_back(std::move(argument));
        return *this;
    }
    Error&& with(std::string argument) && { return std::move(with(std::move(argument))); }
    Error& about(std::string subject) & {
        m_subject = std::move(subject);
        return *this;
    }
    Error&& about(std::string subject) && { return std::move(about(std::move(subject))); }
    Error& because(Error reason) & {
        m_reason = std::make_unique<Error>(std::move(reason));
        return *this;
    }
    Error&& because(Error reason) && { return std::move(because(std::move(reason))); }

    Cause cause() const { return m_cause; }
    int errnum() const { return m_errnum; }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    // Empty when the error concerns no file in particular.
    const std::string& subject() const { return m_subject; }
    // Null when nothing lies beneath.
    const Error* reason() const { return m_reason.get(); }

    friend bool operator==(const Error& a, const Error& b) {
        return a.m_cause == b.m_cause && a.m_errnum == b.m_errnum && a.m_arguments == b.m_arguments &&
               a.m_subject == b.m_subject &&
               (a.m_reason && b.m_reason ? *a.m_reason == *b.m_reason : a.m_reason == b.m_reason);
    }

private:
    Cause m_cause = Cause::Unknown;
    int m_errnum = 0;
    std::vector<std::string> m_arguments;
    std::string m_subject;
    // Owned, not shared: a shared control block is a polymorphic object, which the sanitizers'
    // checks of its type cannot look at in a process that has no descriptor left to spare.
    std::unique_ptr<Error> m_reason;
};

// A value, or the error that kept it from being made. Reads like std::optional (tested with
// has_value() or as a bool, reached with * and ->); error() and cause() say why when there is
// no value.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}
    Result(Cause cause) : m_error(cause) {}

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // Why there is no value; meaningless when there is one.
    const Error& error() const { return m_error; }
    Cause cause() const { return m_error.cause(); }
    // The value as the callers that need only "a value or none" take it.
    std::optional<T> take() && { return std::move(m_value); }

private:
    std::optional<T> m_value;
    Error m_error;
};

// What a step that makes no value gives: nothing when it succeeded, else why it failed.
using Failure = std::optional<Error>;

}  // namespace vantrel::io
