#pragma once

// The operator-facing texts of the calculation and the input fields, UTF-8.
namespace msg {
inline constexpr const char* kInputErrorTitle = "输入错误";
inline constexpr const char* kEnterDigits = "请输入数字";
inline constexpr const char* kNotEnoughGiven = "已知项不够，请重输！";
inline constexpr const char* kCalculationError = "计算错误，请重输！";
inline constexpr const char* kQuestionTitle = "提示";
inline constexpr const char* kTooManyGiven = "只要两个条件就行，请先清0再计算，是否现在清0？";
}  // namespace msg
