/*
 * Creates a folder under the system's temporary directory, named after the running test and the
 * process, and deletes it when the object goes.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tarvika::test {

// A fresh folder for the running test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running at once apart; two of these objects in one
        // test would share a path.
        path_ = std::filesystem::temp_directory_path() /
                ("tarvika_" + std::string(test ? test->name() : "test") + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // A test may have taken away its own rights to the folder, which would stop the removal.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace tarvika::test
