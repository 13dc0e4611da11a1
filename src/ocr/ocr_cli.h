#pragma once
// `vellumkite ocr IMAGE.png`: recognises one PNG file without a display and prints
// {"lines":[...],"width":W,"height":H} on standard output (exit code 0), or the error
// message on standard error (exit code 1). Only a regular file is read, and no more of
// it than a picture within the size limit can take: a folder, a device or a pipe is
// refused at once.
namespace vk {

// `argv[0]` is the subcommand ("ocr"), `argv[1]` the image path.
int runOcrCli(int argc, char** argv);

}  // namespace vk
