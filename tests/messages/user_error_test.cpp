// Errors the user is told of speak the interface language; the English session keeps the texts
// the errors carry, and those go to the log whatever the language.
#include "messages/user_error.h"

#include "common/file_error.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace tarvika {
namespace {

TEST(UserError, FileErrorsNameTheFileAndFolderInTheLanguage)
{
    const std::string path = "/home/u\xC5\xBEivatel/tarvika/ram.dat";  // "uživatel", UTF-8 as paths come
    const struct {
        int error;
        const char* czech;
        const char* slovak;
    } cases[] = {
        {ENOENT, "Soubor nebyl nalezen", "Súbor sa nenašiel"},
        {EACCES, "Přístup k souboru byl odepřen", "Prístup k súboru bol zamietnutý"},
        {EROFS, "Přístup k souboru byl odepřen", "Prístup k súboru bol zamietnutý"},
        {ENOSPC, "Disk je plný", "Disk je plný"},
        {EIO, "Chyba při čtení nebo zápisu souboru", "Chyba pri čítaní alebo zápise súboru"},
    };
    for (const auto& c : cases) {
        const FileError error(c.error, path);
        EXPECT_EQ(cp1250ToUtf8(errorText(error, 1000)), std::string(c.czech) + ": ram.dat ve složce /home/uživatel/tarvika");
        EXPECT_EQ(cp1250ToUtf8(errorText(error, 3000)),
                  std::string(c.slovak) + ": ram.dat v priečinku /home/uživatel/tarvika");
        EXPECT_EQ(errorText(error, 2000), error.what()) << c.error;
        EXPECT_EQ(cp1250ToUtf8(localFileError(1000, c.error)), c.czech);
    }
    EXPECT_EQ(errorText(FileError(EIO, "/tmp/ram.dat"), 2000), "I/O error: Input/output error: ram.dat in /tmp");
}

TEST(UserError, LibraryTextsStayInTheEnglishSessionOnly)
{
    // "the running copy cannot be reached (%1)", the socket library's reason in %1
    const UserError error({MessageId::RunningCopyUnreachable, {"QLocalSocket::connectToServer: Invalid name"}});
    EXPECT_STREQ(error.what(), "the running copy cannot be reached (QLocalSocket::connectToServer: Invalid name)");
    EXPECT_EQ(errorText(error, 2000), error.what());
    EXPECT_EQ(cp1250ToUtf8(errorText(error, 1000)), "běžící kopii nelze zastihnout");
    EXPECT_EQ(cp1250ToUtf8(errorText(error, 3000)), "bežiacu kópiu nie je možné zastihnúť");
    // A language without the message, and an error of no known kind, say the error's own text.
    EXPECT_EQ(errorText(error, 4000), error.what());
    EXPECT_EQ(errorText(std::runtime_error("plain"), 1000), "plain");
}

TEST(UserError, ValuesFillTheirPlaces)
{
    EXPECT_EQ(cp1250ToUtf8(localized(1000, {MessageId::ErrorInFile, {utf8ToCp1250("Disk je plný"), "a.dat", "/x"}})),
              "Disk je plný: a.dat ve složce /x");
    EXPECT_EQ(localized(2000, {MessageId::ErrorInFile, {"Disk full", "a.dat"}}), "Disk full: a.dat in ") << "a missing value is empty";
    EXPECT_EQ(localized(2000, {MessageId::ErrorInFile, {"100%", "%2", "/x"}}), "100%: %2 in /x") << "values are not read again";
}

}  // namespace
}  // namespace tarvika
