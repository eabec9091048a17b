#pragma once
// Runs a Python script (an independent reader of what the system wrote) with arguments and
// answers what it printed; the exit status goes to status.
#include <cstdio>
#include <string>
#include <vector>

inline std::string runPython(const std::string& script, const std::vector<std::string>& args, int* status = nullptr) {
    std::string command = "python3 -c '";
    for (char c : script) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
    for (const auto& a : args) {
        command += " '";
        for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int rc = ::pclose(pipe);
    if (status) *status = rc;
    return out;
}
