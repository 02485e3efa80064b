#pragma once
// The plain-string message a call throws, for checking the exact texts.

#include <functional>
#include <string>

inline std::string thrownMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const char* message) {
        return message;
    }
    return "(nothing thrown)";
}
