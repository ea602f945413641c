#pragma once

#include <memory>

#include "box.h"

/// Makes the public view of a node's subtree; offsets below a non-root node are made absolute.
std::unique_ptr<ISOBoxNode> makeBoxTreeView(const CISONode* node);
