#pragma once
// The prompt and schema files of one model run, in the `llama` cache folder, named from
// the process id and a process-wide counter so no two runs share files. Both files are
// deleted when the run drops them, whatever its outcome.
#include <filesystem>
#include <string>

#include "lib/result.h"

namespace vk {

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

}  // namespace vk
