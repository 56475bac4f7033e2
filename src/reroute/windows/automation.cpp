// Late-bound values and the automation platform of a system without one.
#include "reroute/windows/automation.h"

#include <utility>

namespace tv {

AutoValue AutoValue::Text(std::string t) {
    AutoValue v;
    v.kind = Kind::Text;
    v.text = std::move(t);
    return v;
}

AutoValue AutoValue::Int16(std::int16_t n) {
    AutoValue v;
    v.kind = Kind::Int16;
    v.number = n;
    return v;
}

AutoValue AutoValue::Int32(std::int32_t n) {
    AutoValue v;
    v.kind = Kind::Int32;
    v.number = n;
    return v;
}

AutoValue AutoValue::ArrayByRef(std::shared_ptr<AutoArray> a) {
    AutoValue v;
    v.kind = Kind::ArrayRef;
    v.array = std::move(a);
    return v;
}

AutoValue AutoValue::ElementByRef(std::shared_ptr<AutoArray> a, std::size_t index) {
    AutoValue v;
    v.kind = Kind::ElementRef;
    v.array = std::move(a);
    v.element = index;
    return v;
}

namespace {
std::string describeArray(const AutoArray& a) {
    std::string out = "&[";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) out += ", ";
        out += DescribeAutoValue(a[i]);
    }
    return out + "]";
}
}  // namespace

std::string DescribeAutoValue(const AutoValue& v) {
    switch (v.kind) {
        case AutoValue::Kind::Empty:
            return "empty";
        case AutoValue::Kind::Text: {
            std::string out = "\"";
            for (char c : v.text) {
                if (c == '\0')
                    out += "\\0";
                else if (c == '"' || c == '\\')
                    out += std::string("\\") + c;
                else
                    out += c;
            }
            return out + "\"";
        }
        case AutoValue::Kind::Int16:
            return "i16:" + std::to_string(v.number);
        case AutoValue::Kind::Int32:
            return "i32:" + std::to_string(v.number);
        case AutoValue::Kind::ArrayRef:
            return v.array ? describeArray(*v.array) : "&null";
        case AutoValue::Kind::ElementRef:
            return (v.array ? describeArray(*v.array) : "&null") + "@" + std::to_string(v.element);
    }
    return {};
}

std::unique_ptr<AutomationObject> NoAutomation::create(const std::string&, AutoError& error) {
    error = {kAutoErrCannotCreate, "Component can't create object"};
    return nullptr;
}

}  // namespace tv
