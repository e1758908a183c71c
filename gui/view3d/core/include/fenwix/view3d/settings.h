// The stored 3-D preferences as the scene takes them, every number clamped.
#pragma once

#include "fenwix/model/graph_options.h"
#include "fenwix/view3d/options.h"

namespace fw::view3d {

View3DOptions FromSettings(const model::TGraph3DOptions& s);

}  // namespace fw::view3d
