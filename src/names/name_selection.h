// Which reading form and record layout a terminal takes for user, company
// and department names, by family and version.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"
#include "names/name_forms.h"

namespace tolva::names {

struct NameForms {
  ReadingForm reading;
  const RecordLayout* writing;
  // Ask the glyph library whether the text needs preparation before rendering.
  bool prepare;
};

struct DepartmentForms {
  NameForms forms;
  uint32_t kind0_last;  // kind 0 takes indexes 0..kind0_last
  uint32_t kind1_last;  // kind 1 takes 1..kind1_last, sent as index - 1
};

NameForms UserNameForms(const MachineContext& context);
NameForms CompanyNameForms(const MachineContext& context);
DepartmentForms DepartmentNameForms(const MachineContext& context);

}  // namespace tolva::names
