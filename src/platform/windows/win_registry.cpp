/*
 * Wraps an open registry key handle that closes itself, with typed value reads and writes and
 * subkey listing. create makes or opens a key for reading and writing and throws on failure; open
 * answers none on any failure, so a missing key and a refused one look the same. The readers share
 * raw, which checks the stored type before reading the bytes; the writers throw PlatformError with
 * the value's name. Handles move but are never shared, and a moved-from object holds null, which
 * the destructor skips.
 */
#include "platform/windows/win_registry.h"

#include <cstring>
#include <iterator>

#include "platform/windows/win_error.h"

namespace ovra::win {

RegistryKey RegistryKey::create(HKEY root, const std::wstring &path)
{
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        throwError(("cannot write the registry key " + toUtf8(path)).c_str(), DWORD(status));
    return RegistryKey(key);
}

std::optional<RegistryKey> RegistryKey::open(HKEY root, const std::wstring &path, REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return std::nullopt;
    return RegistryKey(key);
}

RegistryKey::RegistryKey(RegistryKey &&other) noexcept
    : m_key(other.m_key)
{
    // Nulling the source keeps its destructor from closing the handle now owned here.
    other.m_key = nullptr;
}

RegistryKey &RegistryKey::operator=(RegistryKey &&other) noexcept
{
    if (this != &other) {
        // The handle held until now is closed before taking over the other one.
        if (m_key)
            RegCloseKey(m_key);
        m_key = other.m_key;
        other.m_key = nullptr;
    }
    return *this;
}

RegistryKey::~RegistryKey()
{
    if (m_key)
        RegCloseKey(m_key);
}

std::optional<std::vector<std::uint8_t>> RegistryKey::raw(const std::wstring &name,
                                                          DWORD wanted) const
{
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only learns the stored type and byte size.
    if (RegQueryValueExW(m_key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Asking for REG_SZ also accepts REG_EXPAND_SZ, returned as stored without expanding its
    // variables.
    const bool text = wanted == REG_SZ && (type == REG_SZ || type == REG_EXPAND_SZ);
    if (type != wanted && !text)
        return std::nullopt;
    std::vector<std::uint8_t> data(size);
    if (size > 0 &&
        RegQueryValueExW(m_key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second query reports how many bytes it wrote, and the buffer is trimmed to that count.
    data.resize(size);
    return data;
}

std::optional<std::wstring> RegistryKey::string(const std::wstring &name) const
{
    const auto data = raw(name, REG_SZ);
    if (!data)
        return std::nullopt;
    // Bytes become whole UTF-16 units; an odd last byte is dropped. "abc" stored with its
    // terminator is 8 bytes, 4 units, and "abc" after trimming.
    std::wstring text(data->size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), data->data(), text.size() * sizeof(wchar_t));
    // Stored strings may or may not carry their terminator.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

std::optional<DWORD> RegistryKey::dword(const std::wstring &name) const
{
    const auto data = raw(name, REG_DWORD);
    // A REG_DWORD value of any size other than four bytes answers none.
    if (!data || data->size() != sizeof(DWORD))
        return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, data->data(), sizeof value);
    return value;
}

std::optional<std::vector<std::uint8_t>> RegistryKey::binary(const std::wstring &name) const
{
    return raw(name, REG_BINARY);
}

void RegistryKey::setString(const std::wstring &name, const std::wstring &value)
{
    // The size counts the terminator: "abc" is written as 8 bytes.
    const auto bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(m_key, name.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE *>(value.c_str()), bytes);
    if (status != ERROR_SUCCESS)
        throwError(("cannot write the registry value " + toUtf8(name)).c_str(), DWORD(status));
}

void RegistryKey::setDword(const std::wstring &name, DWORD value)
{
    const LSTATUS status = RegSetValueExW(m_key, name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE *>(&value), sizeof value);
    if (status != ERROR_SUCCESS)
        throwError(("cannot write the registry value " + toUtf8(name)).c_str(), DWORD(status));
}

void RegistryKey::setBinary(const std::wstring &name, const std::vector<std::uint8_t> &value)
{
    const LSTATUS status =
        RegSetValueExW(m_key, name.c_str(), 0, REG_BINARY, value.data(), DWORD(value.size()));
    if (status != ERROR_SUCCESS)
        throwError(("cannot write the registry value " + toUtf8(name)).c_str(), DWORD(status));
}

bool RegistryKey::removeValue(const std::wstring &name)
{
    const LSTATUS status = RegDeleteValueW(m_key, name.c_str());
    // A value that is already missing counts as removed.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::vector<std::wstring> RegistryKey::subKeys() const
{
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Reset on each pass because RegEnumKeyExW overwrites it with the name's length.
        DWORD length = DWORD(std::size(name));
        const LSTATUS status =
            RegEnumKeyExW(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // A name longer than 255 characters is skipped and enumeration goes on with the next
        // index.
        if (status == ERROR_MORE_DATA)
            continue; // longer than any name we look for
        // The end of the list, or any other error, stops enumeration with the names found so far.
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

bool removeRegistryTree(HKEY root, const std::wstring &path)
{
    // Deletes everything below the key; a missing key is not a failure.
    LSTATUS status = RegDeleteTreeW(root, path.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return false;
    // Some systems leave the emptied key itself behind.
    status = RegDeleteKeyW(root, path.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

} // namespace ovra::win
