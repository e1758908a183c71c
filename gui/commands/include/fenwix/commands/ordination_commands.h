// The Ordination menu's commands. Each shows its setup dialogs, asks the run description,
// guards the Result, Row and Col windows, and hands its engine to the runner with the
// graph score files expected.
#pragma once

#include "fenwix/commands/command_host.h"

namespace fw::commands {

inline constexpr int kNmsHelpContext = 4028;
inline constexpr int kCcaHelpContext = 4016;

// Ordination > NMS: setup, random numbers (random starts outside autopilot), then SCALER.
void NMSClick(CommandHost& host);
// Ordination > Bray-Curtis: setup, then the minimum-deviation dialog or the subjective
// axes, their endpoint method and one pick list per subjective axis; POLAR with the pick
// list as the selection list.
void BrayClick(CommandHost& host);
// Ordination > CCA: the second matrix with corresponding rows, setup, random numbers when
// the randomization test is on, then DIRGRAD.
void CCAClick(CommandHost& host);
// Ordination > PCA: setup, random numbers when the randomization test is on, then PRINAX.
void PCAClick(CommandHost& host);
// Ordination > DCA (DECORANA) and RA: setup, then PORTER writes the main matrix in the
// condensed format to DECO.FIL and the runner goes on to the second stage.
void DCAClick(CommandHost& host);
void RAClick(CommandHost& host);
// Ordination > NMS Scores: the message, the calibration data set and its scores (their
// row counts must agree), the setup and (user-defined flag) its cutoff, then PLACER.
void NMSScoresClick(CommandHost& host);
// Ordination > Weighted Averaging: the main matrix's columns must be the second matrix's
// rows; PRODUCT writes the weighted averages as a graph score file.
void WeightedAveragingClick(CommandHost& host);
inline constexpr int kWeightedAveragingHelpContext = 4055;

}  // namespace fw::commands
