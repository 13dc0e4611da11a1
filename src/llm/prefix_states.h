#pragma once
// Saved states of prompt prefixes. Many model requests begin with the same long text (the
// instructions and a worked example); the inference program can save its state after such
// a prefix and start later runs from it, evaluating only the rest of their prompts. Each
// distinct prefix has one state file in its own folder, named from everything the state
// depends on, with a small record beside it ("NAME.state" and "NAME.json"). A state is used
// only when its record matches it (key, size and SHA-256), so a damaged, stale or foreign
// file is removed and made again, never trusted. New states are written under temporary
// names and moved into place with their record under the folder's lock, so a run killed
// half-way, or two runs making the same state at once, never leave a wrong pair. States of
// another model or program, and the least recently used ones when the folder holds more
// than its limit, are dropped whenever a new one is placed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace vk {

// The folder, under the cache folder, that holds the states.
inline constexpr const char* kPrefixStatesFolder = "llama-prefixes";
// About four states of a real-size structuring prefix (one is about 150 MB).
inline constexpr std::uintmax_t kPrefixStatesLimit = 1'000'000'000;

// What a saved state depends on.
struct PrefixKey {
    std::string model;    // the model file's SHA-256, from the manifest
    std::string program;  // SHA-256 over the inference program and the libraries beside it
    std::string context;  // the context size the runs ask for ("-c"), as given; "" if none
    std::string prefix;   // the prefix text itself

    // 64 hex digits over all four: the stem of the state's file names.
    std::string name() const;
};

struct PrefixState {
    std::filesystem::path file;
    std::string sha256;  // of the file, as checked
};

class PrefixStates {
  public:
    PrefixStates(std::filesystem::path folder, std::uintmax_t limit)
        : folder_(std::move(folder)), limit_(limit) {}

    // A new state being written by the program: a temporary name no one else uses,
    // deleted when dropped unless it was placed.
    class Draft {
      public:
        Draft(Draft&& other) noexcept;
        Draft& operator=(Draft&&) = delete;
        Draft(const Draft&) = delete;
        Draft& operator=(const Draft&) = delete;
        ~Draft();

        const std::filesystem::path& file() const { return file_; }

      private:
        friend class PrefixStates;
        Draft(PrefixKey key, std::string tag, std::filesystem::path file)
            : key_(std::move(key)), tag_(std::move(tag)), file_(std::move(file)) {}

        PrefixKey key_;
        std::string tag_;  // ".tmp-PID-N", shared by the state's and the record's drafts
        std::filesystem::path file_;
    };

    // The checked state for `key`, now counted as its most recent use; nullopt when there
    // is none or the one there fails its check (it is then removed).
    std::optional<PrefixState> find(const PrefixKey& key) const;

    // Creates the folder and picks a temporary name for a new state of `key`.
    Result<Draft> draft(const PrefixKey& key) const;

    // Records the written draft and moves it into place, replacing any state of the same
    // key; then drops the states of other models or programs, and the least recently used
    // others while the folder holds more than the limit (the new one is always kept).
    Result<PrefixState> place(Draft draft) const;

    // Removes the state of `key` if it is still the one `used` names: one that failed in
    // use is not tried again, while one that another run has made since stays.
    void discard(const PrefixKey& key, const PrefixState& used) const;

  private:
    std::filesystem::path folder_;
    std::uintmax_t limit_;
};

}  // namespace vk
