#pragma once
// Whether the program's standard output or error is a terminal, as opposed to a pipe or a
// file: text from documents is made safe before a terminal shows it.
namespace vk {

bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

}  // namespace vk
