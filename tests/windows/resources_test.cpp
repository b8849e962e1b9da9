// Reads the icon and the manifest back from an executable that links the
// updater's resource script.

#include "testsupport.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Every resource is looked up and expected under this one language, so a resource compiled under
// another language is not found by resourceBytes.
const WORD englishUnitedStates = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

#pragma pack(push, 2)
// Mirrors the icon directory that starts an RT_GROUP_ICON resource; pack(2) removes padding so
// sizeof matches the stored bytes, 6 for the header and 14 per entry.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD iconId;
};
#pragma pack(pop)

// Returns the raw bytes of the en-US variant, or an empty string when that type, name and language
// are not all present.
std::string resourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    HRSRC resource = FindResourceExW(module, type, name, englishUnitedStates);
    if (resource == nullptr)
        return {};
    const char *data = static_cast<const char *>(LockResource(LoadResource(module, resource)));
    return std::string(data, SizeofResource(module, resource));
}

// EnumResourceNamesW callback; names is the address of a std::vector<ULONG_PTR>, and each name is
// kept as its pointer value, which for an integer ID is the ID itself. Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names)
{
    reinterpret_cast<std::vector<ULONG_PTR> *>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

BOOL CALLBACK collectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages)
{
    reinterpret_cast<std::vector<WORD> *>(languages)->push_back(language);
    return TRUE;
}

std::vector<WORD> languagesOf(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    std::vector<WORD> languages;
    EnumResourceLanguagesW(module, type, name, collectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

void checkManifest(HMODULE module)
{
    // Exactly one manifest, the one Windows reads when it starts the program.
    std::vector<ULONG_PTR> names;
    EnumResourceNamesW(module, RT_MANIFEST, collectName, reinterpret_cast<LONG_PTR>(&names));
    CHECK(names == std::vector<ULONG_PTR>{reinterpret_cast<ULONG_PTR>(CREATEPROCESS_MANIFEST_RESOURCE_ID)});
    CHECK(languagesOf(module, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
          == std::vector<WORD>{englishUnitedStates});

    const std::string manifest = resourceBytes(module, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    // Matched as plain substrings, so whitespace and attribute order inside each fragment must
    // match the manifest text exactly.
    const char *const fragments[] = {
        R"(<?xml version="1.0" encoding="UTF-8")",
        R"(<assemblyIdentity type="win32" name="tools.vendor.updater" version="0.1.0.0" processorArchitecture="*"/>)",
        R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)",
        R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
        R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
    };
    for (const char *fragment : fragments) {
        const bool found = manifest.find(fragment) != std::string::npos;
        // check is called directly so the failure message shows the missing fragment instead of an
        // expression.
        TestSupport::check(found, fragment, __FILE__, __LINE__);
    }
}

void checkIcon(HMODULE module)
{
    CHECK(languagesOf(module, RT_GROUP_ICON, L"IDI_ICON1") == std::vector<WORD>{englishUnitedStates});

    const std::string group = resourceBytes(module, RT_GROUP_ICON, L"IDI_ICON1");
    // A group with one image is 6 + 14 = 20 bytes; returning early keeps the casts below inside
    // the buffer.
    CHECK_EQUAL(group.size(), sizeof(IconGroupHeader) + sizeof(IconGroupEntry));
    if (group.size() != sizeof(IconGroupHeader) + sizeof(IconGroupEntry))
        return;
    const auto *header = reinterpret_cast<const IconGroupHeader *>(group.data());
    const auto *entry = reinterpret_cast<const IconGroupEntry *>(header + 1);
    CHECK_EQUAL(header->type, 1u);
    CHECK_EQUAL(header->count, 1u);
    CHECK_EQUAL(entry->width, 75u);
    CHECK_EQUAL(entry->height, 75u);
    CHECK_EQUAL(entry->bitCount, 32u);

    // The entry's iconId names the RT_ICON resource that holds the image, and its recorded size
    // must match that resource.
    const std::string image = resourceBytes(module, RT_ICON, MAKEINTRESOURCEW(entry->iconId));
    CHECK_EQUAL(image.size(), entry->bytesInResource);
    // 75 by 75 pixels of 4 bytes each: 22,500 bytes of colour data right after the header.
    const std::size_t pixelBytes = 75 * 75 * 4;
    CHECK(image.size() >= sizeof(BITMAPINFOHEADER) + pixelBytes);
    if (image.size() < sizeof(BITMAPINFOHEADER) + pixelBytes)
        return;
    const auto *bitmap = reinterpret_cast<const BITMAPINFOHEADER *>(image.data());
    CHECK_EQUAL(bitmap->biWidth, 75u);
    CHECK_EQUAL(bitmap->biHeight, 2 * 75u); // colour image and mask
    CHECK_EQUAL(bitmap->biBitCount, 32u);
    CHECK_EQUAL(bitmap->biCompression, static_cast<DWORD>(BI_RGB));

    // The glyph in #4CAF50 wherever it shows, with soft edges, on transparent.
    std::size_t transparent = 0, partial = 0, opaque = 0, otherColour = 0;
    // With BI_RGB at 32 bits there is no colour table, so the pixels follow the header directly,
    // each stored as blue, green, red, alpha.
    const auto *pixels = reinterpret_cast<const BYTE *>(bitmap + 1);
    for (std::size_t offset = 0; offset < pixelBytes; offset += 4) {
        const BYTE blue = pixels[offset], green = pixels[offset + 1], red = pixels[offset + 2];
        const BYTE alpha = pixels[offset + 3];
        // Fully transparent pixels skip the colour check, so any colour may sit under alpha 0.
        if (alpha == 0) {
            ++transparent;
            continue;
        }
        alpha == 255 ? ++opaque : ++partial;
        if (red != 0x4C || green != 0xAF || blue != 0x50)
            ++otherColour;
    }
    CHECK_EQUAL(otherColour, 0u);
    CHECK(transparent > 0);
    CHECK(partial > 0);
    CHECK(opaque > 0);
    // Rows run bottom-up, so the first pixel is the lower-left corner; its alpha is byte 3.
    CHECK_EQUAL(pixels[3], 0u); // a corner
}

} // namespace

int main()
{
    const std::wstring host = TestSupport::besideThisProgram(L"updater_resources.exe");
    // Loaded only as a data file and image resource, so the host's code never runs and its
    // dependencies are not loaded.
    HMODULE module = LoadLibraryExW(host.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (module == nullptr)
        return TestSupport::result();

    checkManifest(module);
    checkIcon(module);

    FreeLibrary(module);
    return TestSupport::result();
}
