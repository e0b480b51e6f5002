#pragma once

#include <optional>
#include <string_view>

// Weight units a scale may send. Only g, kg, mg, oz and lb are converted, with
// their exact factors (1 oz = 28.349523125 g, 1 lb = 453.59237 g), and the names
// are matched exactly ("G" or "lbs" are not these units).

inline constexpr double GramsPerOunce = 28.349523125;
inline constexpr double GramsPerPound = 453.59237;

// The value in grams, or nothing when `unit` is not one of the five.
std::optional<double> gramsFrom(double value, std::string_view unit);
