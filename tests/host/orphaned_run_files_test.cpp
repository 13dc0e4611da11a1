// At start the host removes the prompt and schema files that a killed host left behind,
// and nothing else: real files in a real folder, a real dead process and a live one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "llm/llama_files.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

// The pid of a process that has ended and been reaped.
pid_t deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(OrphanedRunFiles, OnlyRunFilesOfProcessesThatAreGoneAreRemoved) {
    testing::TempFolder folder;
    const std::string dead = std::to_string(deadPid());
    const std::string live = std::to_string(::getpid());
    const std::vector<std::string> removed{"prompt-" + dead + "-0.txt",
                                           "schema-" + dead + "-0.json", "draft-" + dead + "-0.txt",
                                           "prompt-" + dead + "-17.txt"};
    const std::vector<std::string> kept{
        "prompt-" + live + "-3.txt",      // a run of a live host
        "schema-" + live + "-3.json",     //
        "draft-" + live + "-3.txt",       //
        "draft-" + dead + "-1.json",      // the schema's suffix on a draft
        "notes.txt",                      // not ours
        "prompt-" + dead + ".txt",        // no counter
        "prompt-" + dead + "-1.txt.bak",  // another suffix
        "prompt-" + dead + "-1.json",     // the schema's suffix on a prompt
        "schema-" + dead + "-x.json",     // a counter that is no number
        "prompt--" + dead + "-1.txt",     // a sign
        "prompt-0" + dead + "-1.txt",     // a leading zero
        "prompt-0-1.txt",                 // no process has pid 0
        "prompt-99999999999-1.txt",       // beyond any pid
        "Prompt-" + dead + "-1.txt",      // another case
    };
    for (const auto& name : removed) {
        std::ofstream(folder.path() / name) << "captured text";
    }
    for (const auto& name : kept) {
        std::ofstream(folder.path() / name) << "keep";
    }
    // A folder and a link with a run file's name are not files the host wrote.
    const std::string folderName = "prompt-" + dead + "-2.txt";
    const std::string linkName = "schema-" + dead + "-2.json";
    std::filesystem::create_directory(folder.path() / folderName);
    std::filesystem::create_symlink(folder.path() / "notes.txt", folder.path() / linkName);

    removeOrphanedRunFiles(folder.path());

    for (const auto& name : removed) {
        EXPECT_FALSE(std::filesystem::exists(folder.path() / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / folderName));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / linkName));

    // Before the first run there is no folder at all.
    removeOrphanedRunFiles(folder.path() / "missing");
}

}  // namespace
}  // namespace vk
