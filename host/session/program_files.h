// Where the program finds the files that come with it: beside itself in the build tree, or in its
// own folder under the library folder of the prefix it is installed in, wherever that prefix is.
#pragma once

#include <string>
#include <vector>

namespace host {

// The running program's own path; "installpane" when the system cannot tell.
std::string programPath();

// The path of the file called name that comes with the program: the one beside the program when
// there is one there, else the installed one, in the folder installedIn of the program's own
// folder when one is given; name itself when the program cannot tell where it is.
std::string programFile(const std::string& name, const std::string& installedIn = "");

// The folders programFile looks in, in its order: the program's own, then the installed one (its
// folder installedIn when given). None when the program cannot tell where it is.
std::vector<std::string> programFileFolders(const std::string& installedIn = "");

}  // namespace host
