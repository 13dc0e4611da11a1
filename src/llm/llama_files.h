#pragma once
// The prompt and schema files of one model run, in the `llama` cache folder, named from
// the process id and a process-wide counter so no two runs share files. Both files are
// deleted when the run drops them, whatever its outcome; files of a host that was killed
// during a run are removed by the next host at its start.
#include <filesystem>
#include <string>

#include "base/result.h"

namespace vk {

// The folder, under the cache folder, that holds the run files.
inline constexpr const char* kLlamaFilesFolder = "llama";

class LlamaRunFiles {
  public:
    // Creates the folder, takes the next counter value and writes both files.
    static Result<LlamaRunFiles> write(const std::filesystem::path& folder,
                                       const std::string& prompt, const std::string& schema);

    ~LlamaRunFiles();
    LlamaRunFiles(LlamaRunFiles&& other) noexcept;
    LlamaRunFiles& operator=(LlamaRunFiles&&) = delete;
    LlamaRunFiles(const LlamaRunFiles&) = delete;
    LlamaRunFiles& operator=(const LlamaRunFiles&) = delete;

    const std::filesystem::path& prompt() const { return prompt_; }
    const std::filesystem::path& schema() const { return schema_; }

  private:
    LlamaRunFiles(std::filesystem::path prompt, std::filesystem::path schema)
        : prompt_(std::move(prompt)), schema_(std::move(schema)) {}

    std::filesystem::path prompt_;
    std::filesystem::path schema_;
};

// Removes from `folder` the run files ("prompt-PID-N.txt", "schema-PID-N.json") whose PID is
// no live process: a host killed during a run cannot delete them itself, and they hold the
// user's captured text. Anything else, and the files of a live process (another host, or
// this one), are left alone; failures are ignored.
void removeOrphanedRunFiles(const std::filesystem::path& folder);

}  // namespace vk
