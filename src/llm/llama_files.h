#pragma once
// The prompt and schema files of one model run, and its draft file when it has a draft, in
// the `llama` cache folder, named from the process id and a process-wide counter so no two
// runs share files. The files are deleted when the run drops them, whatever its outcome;
// files of a host that was killed during a run are removed by the next host at its start.
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace vk {

// The folder, under the cache folder, that holds the run files.
inline constexpr const char* kLlamaFilesFolder = "llama";

class LlamaRunFiles {
  public:
    // Creates the folder, takes the next counter value and writes the files: the draft's
    // only when there is a draft.
    static Result<LlamaRunFiles> write(const std::filesystem::path& folder,
                                       const std::string& prompt, const std::string& schema,
                                       const std::optional<std::string>& draft = std::nullopt);

    ~LlamaRunFiles();
    LlamaRunFiles(LlamaRunFiles&& other) noexcept;
    LlamaRunFiles& operator=(LlamaRunFiles&&) = delete;
    LlamaRunFiles(const LlamaRunFiles&) = delete;
    LlamaRunFiles& operator=(const LlamaRunFiles&) = delete;

    const std::filesystem::path& prompt() const { return prompt_; }
    const std::filesystem::path& schema() const { return schema_; }
    // Empty when the run has no draft.
    const std::filesystem::path& draft() const { return draft_; }

  private:
    LlamaRunFiles(std::filesystem::path prompt, std::filesystem::path schema,
                  std::filesystem::path draft)
        : prompt_(std::move(prompt)), schema_(std::move(schema)), draft_(std::move(draft)) {}

    std::filesystem::path prompt_;
    std::filesystem::path schema_;
    std::filesystem::path draft_;
};

// Removes from `folder` the run files ("prompt-PID-N.txt", "schema-PID-N.json",
// "draft-PID-N.txt") whose PID is
// no live process: a host killed during a run cannot delete them itself, and they hold the
// user's captured text. Anything else, and the files of a live process (another host, or
// this one), are left alone; failures are ignored.
void removeOrphanedRunFiles(const std::filesystem::path& folder);

}  // namespace vk
