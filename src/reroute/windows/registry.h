// The registry as the targets detected through it see it: a key opened with
// all access rights and closed at once, and a key's default value read into a
// buffer. This system has no other program's keys (NoRegistry); the tests put
// a recording one in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tv {

enum class RegRoot { CurrentUser, LocalMachine };
using RegKey = std::uintptr_t;  // 0: no key

// The access mask asking for all rights.
inline constexpr unsigned kKeyAllAccess = 0xF003F;

class Registry {
  public:
    virtual ~Registry() = default;
    // The opened key, 0 when it cannot be opened with that access.
    virtual RegKey openKey(RegRoot root, const std::string& subKey, unsigned access) = 0;
    // The bytes a read of the key's default (unnamed) value put into a buffer
    // of bufferSize bytes, the terminating zero included when there was room
    // for it; nullopt when the value cannot be read.
    virtual std::optional<std::string> queryDefaultValue(RegKey key, std::size_t bufferSize) = 0;
    virtual void closeKey(RegKey key) = 0;
};

class NoRegistry : public Registry {
  public:
    RegKey openKey(RegRoot, const std::string&, unsigned) override { return 0; }
    std::optional<std::string> queryDefaultValue(RegKey, std::size_t) override { return {}; }
    void closeKey(RegKey) override {}
};

// True when the key opens (all access rights) under the current user, or,
// with machineFallback, under the machine; the key is closed again at once.
bool ReRouteKeyExists(Registry& registry, const std::string& path, bool machineFallback);

// WackGet's folder: the default value of its machine key, read into 1024
// bytes, without the terminating zero; empty when the key or the value
// cannot be read.
std::string ReRouteWackGetDir(Registry& registry);

}  // namespace tv
