// Where a checked answer parts from plain decoding, the model's scores for the two tokens
// there: the evidence that the difference is a tie. The probe decodes the request again
// the plain way (the prompt as a run from a saved prefix state evaluates it: the shared
// prefix, then the rest; then greedy choices under the schema's grammar, one token at a
// time), checks that it writes the plain answer byte for byte up to the parting, and at the
// parting prints the grammar-allowed tokens with the highest logits. The tokens decoded
// until then are evaluated once more in one batch, as a check of a draft feeds them, and the
// same scores printed. Built by bench/capture-speed.sh against the inference program's
// pinned source and its libraries.
//   logit_probe MODEL PREFIX_FILE PROMPT_FILE SCHEMA_FILE PLAIN_FILE CHECKED_FILE THREADS
//     -> one JSON line: {"reproduced":..,"at":BYTE,"chose":PIECE,"plain":PIECE,"checked":PIECE,
//                        "single":{"plain":L,"checked":L,"top":[[PIECE,L],..]},"batch":{..}}
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common.h"
#include "ggml-backend.h"
#include "json-schema-to-grammar.h"
#include "json.h"
#include "llama.h"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string jsonString(const std::string& text) {
    std::ostringstream out;
    out << '"';
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out << buffer;
        } else {
            out << c;
        }
    }
    out << '"';
    return out.str();
}

struct ModelDeleter {
    void operator()(llama_model* model) const { llama_model_free(model); }
};
struct ContextDeleter {
    void operator()(llama_context* ctx) const { llama_free(ctx); }
};
struct SamplerDeleter {
    void operator()(llama_sampler* sampler) const { llama_sampler_free(sampler); }
};
using Context = std::unique_ptr<llama_context, ContextDeleter>;

Context makeContext(llama_model* model, int threads) {
    auto params = llama_context_default_params();
    params.n_ctx = 8192;
    params.n_threads = threads;
    params.n_threads_batch = threads;
    Context ctx(llama_init_from_model(model, params));
    if (!ctx) {
        throw std::runtime_error("cannot make a context");
    }
    return ctx;
}

// Decodes tokens[from, to) in batches of at most `step`.
void decode(llama_context* ctx, std::vector<llama_token>& tokens, std::size_t from, std::size_t to,
            std::size_t step) {
    for (std::size_t at = from; at < to; at += step) {
        const auto n = static_cast<int32_t>(std::min(step, to - at));
        if (llama_decode(ctx, llama_batch_get_one(tokens.data() + at, n)) != 0) {
            throw std::runtime_error("decoding failed");
        }
    }
}

struct Scored {
    llama_token token;
    float logit;
};

// The tokens the grammar allows next, best first, from the context's last logits.
std::vector<Scored> allowed(llama_context* ctx, llama_sampler* grammar, int vocabSize) {
    const float* logits = llama_get_logits_ith(ctx, -1);
    std::vector<llama_token_data> data(static_cast<std::size_t>(vocabSize));
    for (int t = 0; t < vocabSize; ++t) {
        data[static_cast<std::size_t>(t)] = {t, logits[t], 0.0f};
    }
    llama_token_data_array array{data.data(), data.size(), -1, false};
    llama_sampler_apply(grammar, &array);
    std::vector<Scored> out;
    for (std::size_t i = 0; i < array.size; ++i) {
        if (std::isfinite(array.data[i].logit)) {
            out.push_back({array.data[i].id, array.data[i].logit});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Scored& a, const Scored& b) { return a.logit > b.logit; });
    return out;
}

// Of the allowed tokens, the best one whose text continues `rest` (or is continued by it).
std::optional<Scored> continuing(const llama_vocab* vocab, const std::vector<Scored>& scored,
                                 const std::string& rest) {
    for (const auto& s : scored) {
        const std::string piece = common_token_to_piece(vocab, s.token);
        if (!piece.empty() && (rest.rfind(piece, 0) == 0 || piece.rfind(rest, 0) == 0)) {
            return s;
        }
    }
    return std::nullopt;
}

std::string scores(const llama_vocab* vocab, const std::vector<Scored>& scored,
                   const std::optional<Scored>& plain, const std::optional<Scored>& checked) {
    const auto logitOf = [&](const std::optional<Scored>& s) -> std::string {
        if (!s) {
            return "null";
        }
        for (const auto& t : scored) {
            if (t.token == s->token) {
                return std::to_string(t.logit);
            }
        }
        return "null";
    };
    std::ostringstream out;
    out << "{\"plain\":" << logitOf(plain) << ",\"checked\":" << logitOf(checked) << ",\"top\":[";
    for (std::size_t i = 0; i < std::min<std::size_t>(5, scored.size()); ++i) {
        out << (i ? "," : "") << "[" << jsonString(common_token_to_piece(vocab, scored[i].token))
            << "," << scored[i].logit << "]";
    }
    out << "]}";
    return out.str();
}

int probe(char** argv) {
    std::unique_ptr<llama_model, ModelDeleter> model(
        llama_model_load_from_file(argv[1], llama_model_default_params()));
    if (!model) {
        throw std::runtime_error("cannot load the model");
    }
    const llama_vocab* vocab = llama_model_get_vocab(model.get());
    const int vocabSize = llama_vocab_n_tokens(vocab);
    const int threads = std::stoi(argv[7]);
    const std::string plainAnswer = readFile(argv[5]);
    const std::string checkedAnswer = readFile(argv[6]);
    std::size_t parting = 0;
    while (parting < plainAnswer.size() && parting < checkedAnswer.size() &&
           plainAnswer[parting] == checkedAnswer[parting]) {
        ++parting;
    }

    const auto prompt = common_tokenize(vocab, readFile(argv[3]), true, true);
    const auto prefix = common_tokenize(vocab, readFile(argv[2]), true, true);
    std::size_t reused = 0;  // what a saved state of the prefix gives a run of this prompt
    while (reused < prefix.size() && reused < prompt.size() && prefix[reused] == prompt[reused]) {
        ++reused;
    }
    const std::string grammarText = json_schema_to_grammar(common_json::parse(readFile(argv[4])));
    std::unique_ptr<llama_sampler, SamplerDeleter> grammar(
        llama_sampler_init_grammar(vocab, grammarText.c_str(), "root"));
    if (!grammar) {
        throw std::runtime_error("the schema's grammar does not load");
    }

    Context single = makeContext(model.get(), threads);
    const std::size_t batch = llama_n_batch(single.get());
    std::vector<llama_token> tokens(prompt);
    decode(single.get(), tokens, 0, reused, batch);
    decode(single.get(), tokens, reused, tokens.size(), batch);

    // Greedy decoding under the grammar until the token that covers the parting byte.
    std::string written;
    while (true) {
        const auto scored = allowed(single.get(), grammar.get(), vocabSize);
        if (scored.empty()) {
            throw std::runtime_error("the grammar allows no token");
        }
        const llama_token chosen = scored.front().token;
        const std::string piece = common_token_to_piece(vocab, chosen);
        if (llama_vocab_is_eog(vocab, chosen) || written.size() + piece.size() > parting) {
            const bool reproduced = plainAnswer.compare(0, written.size(), written) == 0;
            const auto plainNext = continuing(vocab, scored, plainAnswer.substr(written.size()));
            const auto checkedNext =
                continuing(vocab, scored, checkedAnswer.substr(written.size()));
            // The same tokens once more, those after the prompt in one batch.
            Context batched = makeContext(model.get(), threads);
            decode(batched.get(), tokens, 0, reused, batch);
            decode(batched.get(), tokens, reused, prompt.size(), batch);
            decode(batched.get(), tokens, prompt.size(), tokens.size(), batch);
            const auto batchScored = allowed(batched.get(), grammar.get(), vocabSize);
            const auto piece_of = [&](const std::optional<Scored>& s) {
                return s ? jsonString(common_token_to_piece(vocab, s->token)) : std::string("null");
            };
            std::cout << "{\"reproduced\":" << (reproduced ? "true" : "false")
                      << ",\"at\":" << written.size() << ",\"chose\":" << jsonString(piece)
                      << ",\"plain\":" << piece_of(plainNext)
                      << ",\"checked\":" << piece_of(checkedNext)
                      << ",\"single\":" << scores(vocab, scored, plainNext, checkedNext)
                      << ",\"batch\":" << scores(vocab, batchScored, plainNext, checkedNext)
                      << "}\n";
            return 0;
        }
        llama_sampler_accept(grammar.get(), chosen);
        written += piece;
        tokens.push_back(chosen);
        decode(single.get(), tokens, tokens.size() - 1, tokens.size(), 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "Usage: logit_probe MODEL PREFIX_FILE PROMPT_FILE SCHEMA_FILE PLAIN_FILE "
                     "CHECKED_FILE THREADS\n";
        return 2;
    }
    llama_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    ggml_backend_load_all();
    llama_backend_init();
    try {
        return probe(argv);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
