// The headers nearly every test program includes, compiled once per build
// and reused by every test program: the test framework's header alone costs
// each source file more than a second to parse.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>
