// Plays every file of a fuzz target's corpus folder through the target's LLVMFuzzerTestOneInput
// once, in name order, with no fuzzer: the ordinary build links this main() in place of
// libFuzzer's, so the seed inputs and every input that once failed run in every test run, under
// the sanitizers, the same way each time. A broken promise, a sanitizer report or a leak stops
// the program; the line before it names the input.
//
// Usage: fuzz_corpus_<target> FOLDER
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    std::vector<fs::path> inputs;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) inputs.push_back(it->path());
    }
    if (ec || inputs.empty()) {
        std::fprintf(stderr, "fuzz corpus: no inputs in %s%s%s\n", folder.c_str(), ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());

    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "fuzz corpus: cannot read %s\n", input.c_str());
            return 1;
        }
        std::fprintf(stderr, "fuzz corpus: %s (%zu bytes)\n", input.filename().c_str(),
                     bytes.size());
        // A copy of exactly the input's size (a real pointer even for an empty input, as the
        // fuzzer gives), so the sanitizers see a read past its end.
        const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
    }
    std::printf("fuzz corpus: %zu input(s) of %s passed\n", inputs.size(), folder.c_str());
    return 0;
}
