// What Windows reads from QorinSPY.exe before it runs it: the version
// information shown in the file's properties, and the application manifest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wine_test_support.h"

#include <commctrl.h>  // after windows.h: BCM_GETIDEALSIZE

namespace {

// The product exe is looked for in the folder ExeDirectory names; the file name is appended
// directly, so that text must end in a separator.
std::string ProductPath() { return ExeDirectory() + "QorinSPY.exe"; }

// The exe's version information block, empty when it has none.
std::vector<char> ReadVersionInfo(const std::string& path) {
    // The handle argument is only an out-parameter the call fills; nothing reads it.
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> block(size);
    // A size of zero means the file has no version resource or cannot be read, and a failed second
    // read also leaves the block empty, so callers test only for emptiness.
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) block.clear();
    return block;
}

// The four numbers of a version text such as "1.0" (missing ones are 0).
struct VersionNumbers {
    unsigned parts[4] = {0, 0, 0, 0};
};
VersionNumbers ParseVersion(const char* text) {
    VersionNumbers version;
    // sscanf stops at the first part it cannot read, so "1.0" fills parts 0 and 1 and leaves parts
    // 2 and 3 at their initial 0.
    std::sscanf(text, "%u.%u.%u.%u", &version.parts[0], &version.parts[1], &version.parts[2],
                &version.parts[3]);
    return version;
}

// A module loaded only to read its resources; freed at the end.
class ResourceModule {
public:
    // Loading as a data file and image resource maps the file for resource lookup without running
    // its code or resolving its imports.
    explicit ResourceModule(const std::string& path)
        : module_(LoadLibraryExA(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceModule() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    HMODULE Get() const { return module_; }

private:
    HMODULE module_;
};

// The manifest Windows reads at process start (type 24, id 1), as text.
std::string ReadManifest(const ResourceModule& module) {
    HRSRC found = FindResourceA(module.Get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    if (found == nullptr) return std::string();
    HGLOBAL loaded = LoadResource(module.Get(), found);
    // LockResource gives a pointer into the mapped module, and the resource need not end in a
    // zero, so the length is taken from SizeofResource.
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module.Get(), found)) : std::string();
}

// EnumResourceNamesA calls this once per resource name of the type asked for. The count arrives
// through the LONG_PTR parameter as an int pointer, and returning TRUE keeps the enumeration
// going.
BOOL CALLBACK CountName(HMODULE, LPCSTR, LPSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// An activation context made from the exe's manifest, as the loader makes it.
class ActivationContext {
public:
    explicit ActivationContext(const std::string& path) {
        ACTCTXA request{};
        request.cbSize = sizeof request;
        // With this flag the context is built from the manifest resource named by lpResourceName
        // inside the file at lpSource, which is id 1, as the loader uses.
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path.c_str();
        request.lpResourceName = MAKEINTRESOURCEA(1);
        context_ = CreateActCtxA(&request);
        // The error is captured at once, before another call can overwrite the thread's last
        // error, so a failure can report why.
        error_ = context_ == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    ~ActivationContext() {
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;
    bool Made() const { return context_ != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return error_; }
    // The cookie filled here must be handed to DeactivateActCtx to undo this activation.
    bool Activate(ULONG_PTR* cookie) const { return ActivateActCtx(context_, cookie) != FALSE; }

private:
    HANDLE context_;
    DWORD error_;
};

}  // namespace

TEST(VersionInfo, FixedNumbersAreTheCMakeVersionOfAnApplication) {
    std::vector<char> block = ReadVersionInfo(ProductPath());
    ASSERT_FALSE(block.empty()) << "QorinSPY.exe has no version information";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    // 0xFEEF04BD is the signature every VS_FIXEDFILEINFO carries.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);

    const VersionNumbers expected = ParseVersion(QORINSPY_CMAKE_VERSION);
    const DWORD expectedHigh = MAKELONG(expected.parts[1], expected.parts[0]);
    const DWORD expectedLow = MAKELONG(expected.parts[3], expected.parts[2]);
    EXPECT_EQ(fixed->dwFileVersionMS, expectedHigh);
    EXPECT_EQ(fixed->dwFileVersionLS, expectedLow);
    EXPECT_EQ(fixed->dwProductVersionMS, expectedHigh);
    EXPECT_EQ(fixed->dwProductVersionLS, expectedLow);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // Masking by dwFileFlagsMask counts only the flags declared valid, so a set debug or
    // prerelease bit fails the test while undeclared bits are ignored.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

TEST(VersionInfo, OneTranslationChineseSimplifiedCodePage936) {
    std::vector<char> block = ReadVersionInfo(ProductPath());
    ASSERT_FALSE(block.empty());
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The Translation value is an array of language and code-page word pairs, so a length of two
    // WORDs means a single pair.
    ASSERT_EQ(length, 2 * sizeof(WORD)) << "exactly one language and code page";
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 936);
}

TEST(VersionInfo, StringFieldsReadBackExactly) {
    struct Field {
        const char* name;
        const char* expected;
    };
    const Field kFields[] = {
        {"FileVersion", QORINSPY_CMAKE_VERSION},
        {"ProductVersion", QORINSPY_CMAKE_VERSION},
        {"ProductName", "QorinSPY"},
        {"FileDescription", "焦点窗口跟踪检测"},
        {"OriginalFilename", "QorinSPY.exe"},
        {"CompanyName", "the QorinSPY authors"},
        {"LegalCopyright", "Copyright (c) 2026 the QorinSPY authors. MIT License."},
    };
    std::vector<char> block = ReadVersionInfo(ProductPath());
    ASSERT_FALSE(block.empty());
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        // String tables are keyed by language and code page in hex, 0804 and 03a8 (936), the same
        // pair the translation test checks.
        const std::string query = std::string("\\StringFileInfo\\080403a8\\") + field.name;
        wchar_t* value = nullptr;
        UINT length = 0;
        // The wide query reads the strings as UTF-16, so the Chinese description compares exactly
        // whatever the ANSI code page is.
        ASSERT_TRUE(VerQueryValueW(block.data(), Wide(query).c_str(), reinterpret_cast<void**>(&value), &length))
            << "no field " << query;
        EXPECT_EQ(Utf8(value), field.expected);
    }
}

TEST(Manifest, OneManifestAsInvokerForWindows7To11PerMonitorDpiAwareWithCommonControls6) {
    ResourceModule module(ProductPath());
    ASSERT_NE(module.Get(), nullptr) << "cannot load QorinSPY.exe for its resources";
    int manifests = 0;
    EnumResourceNamesA(module.Get(), MAKEINTRESOURCEA(24), CountName, reinterpret_cast<LONG_PTR>(&manifests));
    EXPECT_EQ(manifests, 1) << "the loader reads id 1; another manifest would be ignored or conflict";

    const std::string manifest = ReadManifest(module);
    ASSERT_FALSE(manifest.empty()) << "no manifest resource of type 24, id 1";
    // This and the searches below match exact text, so attribute order, quoting and spacing in the
    // manifest must stay as written.
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos);
    const char* const kSupportedOs[] = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const char* id : kSupportedOs) {
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos)
            << "missing supportedOS " << id;
    }
    // The program scales its own window: per-monitor v2 where there is one,
    // per-monitor on 8.1 ("true/pm"), the system's DPI on 7 and 8.
    const char* const kExpected[] = {
        ">true/pm</dpiAware>",
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
    };
    for (const char* text : kExpected) {
        EXPECT_NE(manifest.find(text), std::string::npos) << "missing " << text;
    }
    // Any mention of gdiScaling fails the test, whatever its value.
    EXPECT_EQ(manifest.find("gdiScaling"), std::string::npos) << "the program scales, not the system";
}

TEST(Manifest, TheLoaderAcceptsIt) {
    ActivationContext context(ProductPath());
    // CreateActCtxA parses the manifest and resolves the assemblies it depends on, so a malformed
    // manifest or an unknown dependency fails here.
    EXPECT_TRUE(context.Made()) << "an activation context from the manifest failed, error " << context.Error();
}

TEST(Manifest, ButtonsUnderItsContextAreCommonControls6) {
    ActivationContext context(ProductPath());
    ASSERT_TRUE(context.Made()) << "error " << context.Error();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(context.Activate(&cookie));
    // The button is created while the context is active, so its class comes from the common
    // controls assembly the manifest names; deactivating afterwards does not change the window
    // already made.
    HWND button = CreateWindowExA(0, "BUTTON", "x", WS_POPUP | BS_PUSHBUTTON, 0, 0, 80, 24, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    DeactivateActCtx(0, cookie);
    ASSERT_NE(button, nullptr);
    // Only the version 6 button knows this message (version 5 answers 0).
    SIZE ideal{};
    EXPECT_TRUE(SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
        << "the button is not the common controls' version 6";
    // The class name still reads Button under the context, so code that finds windows by class
    // name still matches it.
    EXPECT_EQ(ClassName(button), "Button");
    DestroyWindow(button);
}
