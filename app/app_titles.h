#pragma once

// The application title: the caption of the default error display. UTF-8.
inline constexpr const char kApplicationTitle[] =
    "弯钢计算-Quarmo玻璃生产管理软件：报价、订单、优化排版、钢化、发货、财务模块一应俱全";

// The main window's caption, a different advertising line. UTF-8.
inline constexpr const char kWindowCaption[] =
    "弯钢计算-Quarmo玻璃软件，玻璃深加工企业的好帮手：订单管理、切割优化、库存对账，欢迎试用";
