#ifdef _WIN32

#include "common/win_throw_trace.h"

#include <windows.h>

#include <dbghelp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <mutex>

#include <cxxabi.h>
#include <unwind.h>

namespace ovra::win {

namespace {

// GCC's runtime raises every throw as this user exception ("GCC", kind 0), with the unwinder's
// header of the exception as its one argument.
constexpr DWORD kGccThrow = 0x20474343;
// The header class of an object `throw` starts ("GNUCC++\0"). std::rethrow_exception raises a
// header of its own for an object thrown before ("GNUCC++\1").
constexpr _Unwind_Exception_Class kPrimaryClass = 0x474e5543432b2b00ULL;

// The stacks of the last few throws of each thread, by the thrown object. A handful is plenty:
// a failure is asked for right after it was caught.
struct ThrowRecord
{
    const void *object = nullptr;
    int depth = 0;
    DWORD64 frames[48];
};
constexpr int kKeptThrows = 8;
thread_local ThrowRecord t_throws[kKeptThrows];
thread_local int t_nextThrow = 0;
thread_local int t_armed = 0;

std::mutex g_handlerMutex;
int g_armedThreads = 0;
void *g_handler = nullptr;

// The thrown object of libstdc++ follows its unwinder header; an exception_ptr holds its address.
const void *objectOf(const _Unwind_Exception *header)
{
    return header + 1;
}
const void *objectOf(const std::exception_ptr &error)
{
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    const void *object = nullptr;
    std::memcpy(&object, &error, sizeof object);
    return object;
}

DWORD64 functionStart(DWORD64 address)
{
    DWORD64 base = 0;
    const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(address, &base, nullptr);
    return function ? base + function->BeginAddress : 0;
}

// Where __cxa_throw starts, in whichever module has it: a program that links the C++ runtime as
// a DLL reaches it through a jump (`jmp [rip+offset]`).
DWORD64 throwFunctionStart()
{
    auto code = reinterpret_cast<const unsigned char *>(&__cxxabiv1::__cxa_throw);
    if (code[0] == 0xFF && code[1] == 0x25) {
        std::int32_t offset = 0;
        std::memcpy(&offset, code + 2, sizeof offset);
        std::memcpy(&code, code + 6 + offset, sizeof code);
    }
    return functionStart(DWORD64(code));
}

// The raise is still on the stack: walk it from the raise's registers, and keep the frames
// outside the throw machinery (the system's raise, the unwinder and __cxa_throw).
void keepStack(ThrowRecord &record, const CONTEXT &raised)
{
    static const DWORD64 throwStart = throwFunctionStart();
    DWORD64 frames[80];
    int depth = 0;
    int first = 0;
    CONTEXT context = raised;
    while (depth < int(std::size(frames)) && context.Rip != 0) {
        const DWORD64 address = context.Rip;
        frames[depth++] = address;
        DWORD64 base = 0;
        const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(address, &base, nullptr);
        if (!function)
            break; // no unwind data: the walk cannot go on safely
        if (throwStart != 0 && base + function->BeginAddress == throwStart)
            first = depth;
        void *handlerData = nullptr;
        DWORD64 frame = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, address, function, &context, &handlerData, &frame,
                         nullptr);
    }
    record.depth = 0;
    for (int i = first; i < depth && record.depth < int(std::size(record.frames)); ++i)
        record.frames[record.depth++] = frames[i];
}

LONG CALLBACK onRaise(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD &raised = *info->ExceptionRecord;
    if (raised.ExceptionCode != kGccThrow || raised.NumberParameters < 1 || t_armed == 0)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto *header =
        reinterpret_cast<const _Unwind_Exception *>(raised.ExceptionInformation[0]);
    if (!header || header->exception_class != kPrimaryClass)
        return EXCEPTION_CONTINUE_SEARCH;
    const void *object = objectOf(header);
    // `throw;` raises the exception being handled again.
    if (objectOf(std::current_exception()) == object)
        return EXCEPTION_CONTINUE_SEARCH;
    ThrowRecord &record = t_throws[t_nextThrow];
    t_nextThrow = (t_nextThrow + 1) % kKeptThrows;
    record.object = object;
    keepStack(record, *info->ContextRecord);
    return EXCEPTION_CONTINUE_SEARCH;
}

std::wstring hex(DWORD64 value)
{
    wchar_t text[24];
    std::swprintf(text, std::size(text), L"0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::wstring moduleName(HMODULE module)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring name(path, length);
    const size_t slash = name.find_last_of(L"\\/");
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

// The function's name from the symbols DbgHelp finds (a GCC name made readable); empty when
// none is known.
std::wstring functionName(DWORD64 address, DWORD64 *displacement)
{
    // DbgHelp is not thread safe.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    static const bool ready = [] {
        SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS);
        return SymInitializeW(GetCurrentProcess(), nullptr, TRUE) != FALSE;
    }();
    if (!ready)
        return {};
    alignas(SYMBOL_INFOW) unsigned char buffer[sizeof(SYMBOL_INFOW) + 512 * sizeof(wchar_t)];
    auto *symbol = reinterpret_cast<SYMBOL_INFOW *>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
    symbol->MaxNameLen = 512;
    if (!SymFromAddrW(GetCurrentProcess(), address, displacement, symbol))
        return {};
    std::wstring name(symbol->Name, symbol->NameLen);
    if (name.rfind(L"_Z", 0) != 0)
        return name;
    const std::string mangled(name.begin(), name.end()); // mangled names are ASCII
    int status = 0;
    char *readable = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status == 0 && readable) {
        const int size = MultiByteToWideChar(CP_UTF8, 0, readable, -1, nullptr, 0);
        name.assign(size_t(size > 0 ? size - 1 : 0), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, readable, -1, name.data(), size);
    }
    std::free(readable);
    return name;
}

std::wstring frameText(DWORD64 address)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(address), &module);
    const std::wstring where = module ? moduleName(module) : std::wstring(L"?");
    DWORD64 displacement = 0;
    const std::wstring name = functionName(address, &displacement);
    const std::wstring inside =
        name.empty() ? L"+" + hex(address - DWORD64(module)) : name + L"+" + hex(displacement);
    return where + L"(" + inside + L") [" + hex(address) + L"]";
}

} // namespace

void beginThrowTraces()
{
    if (t_armed++ > 0)
        return;
    const std::lock_guard lock(g_handlerMutex);
    if (g_armedThreads++ == 0)
        g_handler = AddVectoredExceptionHandler(1, onRaise);
}

void endThrowTraces()
{
    if (t_armed == 0 || --t_armed > 0)
        return;
    // A kept object may be gone by now, and its place taken by one thrown unseen.
    for (ThrowRecord &record : t_throws)
        record = ThrowRecord{};
    const std::lock_guard lock(g_handlerMutex);
    if (--g_armedThreads == 0 && g_handler) {
        RemoveVectoredExceptionHandler(g_handler);
        g_handler = nullptr;
    }
}

std::wstring thrownStackTrace(const std::exception_ptr &error)
{
    const void *object = objectOf(error);
    if (!object)
        return {};
    // The newest record first: an object's place may be reused by a later throw.
    for (int back = 1; back <= kKeptThrows; ++back) {
        const ThrowRecord &record = t_throws[(t_nextThrow - back + kKeptThrows) % kKeptThrows];
        if (record.object != object || record.depth == 0)
            continue;
        std::wstring lines;
        for (int i = 0; i < record.depth; ++i) {
            if (i > 0)
                lines += L'\n';
            lines += L"#" + std::to_wstring(i) + L" " + frameText(record.frames[i]);
        }
        return lines;
    }
    return {};
}

} // namespace ovra::win

#endif
