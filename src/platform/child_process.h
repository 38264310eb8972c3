#pragma once
// A helper program this program starts and owns (a rigctld in front of a radio): it ends when
// its owner ends it, and also when this program ends in any way, killed outright included (a
// parent-death signal on Linux, a job object on Windows). One file per OS.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavro {

class IChildProcess {
 public:
  // Ends the program (asked politely, then for good after a short bound) and collects it.
  virtual ~IChildProcess() = default;
  // True while it runs; once it has ended, false with how it ended in `ended`.
  virtual bool Running(std::string& ended) = 0;
};

// Starts `program` (a full path) with `arguments`; its standard output is discarded, its errors
// go where this program's go. Null on failure, with the system's reason in `reason`.
std::unique_ptr<IChildProcess> StartChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                                 std::string& reason);

// Runs `program` with `arguments` to its end and collects its standard output, at most `bound`
// long (then it is killed and what came so far is kept). False, with the reason, when it could not
// run or did not end in time. For short listings (rigctld -l), not for servers.
bool RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds bound, std::string& output, std::string& reason);

// Where `name` ("rigctld") would be started from: beside this program's executable first, then
// the folders of PATH; empty when it is in neither. The system's executable suffix is added.
std::string FindProgram(const std::string& name);

}  // namespace tavro
