// The automation platform the object-based targets are driven through: an
// object created by its programmatic identifier, then properties set and
// methods called by name at run time. This system has no such objects, so
// NoAutomation answers every creation with "cannot create"; the tests put a
// recording one in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

struct AutoValue;
using AutoArray = std::vector<AutoValue>;

// One late-bound value: empty, a text (bytes, possibly with zero bytes), a
// 16-bit or a 32-bit integer, an array passed by reference, or a reference to
// one element of such an array (the receiver reads the elements that follow).
struct AutoValue {
    enum class Kind { Empty, Text, Int16, Int32, ArrayRef, ElementRef };
    Kind kind = Kind::Empty;
    std::string text;
    std::int32_t number = 0;
    std::shared_ptr<AutoArray> array;
    std::size_t element = 0;

    static AutoValue Text(std::string t);
    static AutoValue Int16(std::int16_t n);
    static AutoValue Int32(std::int32_t n);
    static AutoValue ArrayByRef(std::shared_ptr<AutoArray> a);
    static AutoValue ElementByRef(std::shared_ptr<AutoArray> a, std::size_t index);
};

// A readable form for logs and tests: "text" in quotes (a zero byte as \0),
// i16:N, i32:N, &[a, b] for an array by reference, &[a, b]@k for a
// reference to element k, and "empty".
std::string DescribeAutoValue(const AutoValue& v);

// The platform's error of a failed creation or call; number 0 is success.
struct AutoError {
    int number = 0;
    std::string description;
    explicit operator bool() const { return number != 0; }
};

// The platform's error for a class that cannot be created (not installed).
inline constexpr int kAutoErrCannotCreate = 429;

class AutomationObject {
  public:
    virtual ~AutomationObject() = default;
    virtual AutoError setProperty(const std::string& name, const AutoValue& value) = 0;
    virtual AutoError call(const std::string& method, const std::vector<AutoValue>& args) = 0;
};

class Automation {
  public:
    virtual ~Automation() = default;
    // Late-bound creation; null with `error` set when it failed.
    virtual std::unique_ptr<AutomationObject> create(const std::string& progId,
                                                     AutoError& error) = 0;
};

// No automation objects here: every creation fails with the "cannot create"
// error, which the targets read as "not installed".
class NoAutomation : public Automation {
  public:
    std::unique_ptr<AutomationObject> create(const std::string& progId, AutoError& error) override;
};

}  // namespace tv
