// Group membership of the sample units once the agglomeration reaches the asked
// number of groups (and, on request, every coarser level down to two): one
// categorical column per level holding each unit's group, named by the group's
// lowest item number, appended to the second matrix (or to a new one) and written
// as TEMP2.WK1.
#pragma once

#include <string>
#include <vector>

#include "fenwix/engine/frame.h"
#include "fenwix/engine/matrix.h"
#include "fenwix/linkage/agglomerate.h"

namespace fw::linkage {

struct GroupRequest {
  int level = 0;           // GroupLevel
  std::string name;        // GroupName, 8 characters
  bool allLevels = false;  // LevelCheck
};

// The name of the column of level k: the request's name, or with all levels the
// name cut short where needed and followed by the digits of k, in 8 characters.
std::string groupColumnName(const std::string& name, bool allLevels, int k);

class GroupMembership {
 public:
  GroupMembership(const GroupRequest& r, const std::vector<std::string>& rowNames,
                  std::string rowLabel)
      : req_(r), mainNames_(rowNames), mainLabel_(std::move(rowLabel)) {}

  // After a cycle that left k groups (k >= 2). False when the run must stop
  // (the failure is in ctx).
  bool afterCycle(fw::eng::RunContext& ctx, const Agglomeration& a, int k);

 private:
  bool setUp(fw::eng::RunContext& ctx, int n);
  bool fill(fw::eng::RunContext& ctx, const Agglomeration& a, int k);

  GroupRequest req_;
  const std::vector<std::string>& mainNames_;
  std::string mainLabel_;
  bool started_ = false;
  bool done_ = false;
  int columns_ = 0;  // E + K, the columns of the output
  int next_ = 0;     // the column filled last, counted from 1
  int lastPos_ = 0;
  fw::eng::Matrix out_;
};

}  // namespace fw::linkage
