// The two records that the save-loop helper writes in turn: different values of every field
// and different lengths of text, so that a mixed or cut file cannot pass for either.
#pragma once

#include <nlohmann/json.hpp>

namespace save_loop {

inline nlohmann::json Record(int which) {
  if (which == 0)
    return {{"TC_Accepted", false},
            {"Toggle_Settings", true},
            {"Measurement", "Standard"},
            {"Language", 1},
            {"Temperature", "Fahrenheit"}};
  return {{"TC_Accepted", true},
          {"Toggle_Settings", true},
          {"Measurement", "Metric"},
          {"Language", 2},
          {"Temperature", "Celsius"}};
}

}  // namespace save_loop
