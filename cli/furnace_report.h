#pragma once

// A pane's check against a furnace written out, lengths in units: the text
// sheet's 炉子 / furnace section, its CSV table, its JSON member, and the
// cutting list's cell.

#include <string>

#include "furnace/furnace_check.h"

// The section: the furnace's name and process, its bend direction when the
// file sets one, a row per rule (value, limit, result) and the verdict with
// each failure's message.
std::string FurnaceText(const TFurnace& furnace, const TFurnaceCheck& check, TUnits units);

// A table with a header row: furnace, rule, value, limit, pass, message; one
// row per rule, figures with three decimals (angles in degrees), a value not
// measured empty.
std::string FurnaceCsv(const TFurnaceCheck& check, TUnits units);

// The JSON member `"furnace": {"name", "process", "bend_as", "bend_direction",
// "pass", "failed": [{"rule", "value", "limit", "message"}]}`, numbers in
// units unrounded, null for a value not measured; with its leading ", ".
std::string FurnaceJsonMember(const TFurnace& furnace, const TFurnaceCheck& check, TUnits units);

// The cutting list's cell: "pass", or the failures' messages joined by "; ".
std::string FurnaceCell(const TFurnaceCheck& check, TUnits units);
