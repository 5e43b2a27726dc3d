#pragma once

// A small owner of registry keys for the cores that keep per-user state in the registry.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovra::win {

class RegistryKey
{
public:
    // Opens or creates `path` under `root` for reading and writing; throws PlatformError.
    static RegistryKey create(HKEY root, const std::wstring &path);
    // Opens an existing key; none when it is missing or cannot be opened with `access`.
    static std::optional<RegistryKey> open(HKEY root, const std::wstring &path,
                                           REGSAM access = KEY_READ);

    RegistryKey(RegistryKey &&other) noexcept;
    RegistryKey &operator=(RegistryKey &&other) noexcept;
    ~RegistryKey();

    // Values by name (empty name: the key's default value); none when missing or of another type.
    std::optional<std::wstring> string(const std::wstring &name) const;
    std::optional<DWORD> dword(const std::wstring &name) const;
    std::optional<std::vector<std::uint8_t>> binary(const std::wstring &name) const;

    // Writers throw PlatformError.
    void setString(const std::wstring &name, const std::wstring &value);
    void setDword(const std::wstring &name, DWORD value);
    void setBinary(const std::wstring &name, const std::vector<std::uint8_t> &value);
    // True when the value is gone afterwards (also when it was never there).
    bool removeValue(const std::wstring &name);

    std::vector<std::wstring> subKeys() const;
    HKEY handle() const { return m_key; }

private:
    explicit RegistryKey(HKEY key)
        : m_key(key)
    {}
    std::optional<std::vector<std::uint8_t>> raw(const std::wstring &name, DWORD wanted) const;

    HKEY m_key = nullptr;
};

// Removes `path` and everything below it; true when it is gone afterwards.
bool removeRegistryTree(HKEY root, const std::wstring &path);

} // namespace ovra::win
