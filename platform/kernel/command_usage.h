// How every command-line program of the system answers for its usage: "--help" prints it on standard
// output and ends with status 0; an option the program does not know is refused with the usage on
// standard error and status 2; an argument that looks like an option is never taken as a file name.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace lumen {

inline constexpr int kUnknownOptionStatus = 2;

// An option ("-x", "--name"), not a file name; "-" alone names standard input.
inline bool IsOptionArgument(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// The usage on standard output for help (status 0), else on standard error (status 2).
inline int AnswerUsage(std::string_view usage, bool help) {
  std::FILE* to = help ? stdout : stderr;
  std::fwrite(usage.data(), 1, usage.size(), to);
  if (!usage.ends_with('\n')) std::fputc('\n', to);
  return help ? 0 : kUnknownOptionStatus;
}

// The answer to "--help" or to an unknown option among a program's arguments, before the program reads
// them: 0 or 2 once the usage is written, -1 when neither is there. `valued` are the options that take
// the next argument as their value, `flags` those that stand alone.
inline int AnswerHelpOrUnknownOption(int argc, char** argv, std::initializer_list<std::string_view> valued,
                                     std::initializer_list<std::string_view> flags, std::string_view usage) {
  auto among = [](std::string_view arg, std::initializer_list<std::string_view> list) {
    for (std::string_view one : list)
      if (arg == one) return true;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return AnswerUsage(usage, true);
    if (among(arg, valued)) {
      ++i;
      continue;
    }
    if (IsOptionArgument(arg) && !among(arg, flags)) {
      std::string_view program = argc > 0 && argv[0] ? argv[0] : "";
      program = program.substr(program.find_last_of('/') + 1);
      std::fprintf(stderr, "%.*s: unknown option %.*s\n", int(program.size()), program.data(), int(arg.size()),
                   arg.data());
      return AnswerUsage(usage, false);
    }
  }
  return -1;
}

}  // namespace lumen
