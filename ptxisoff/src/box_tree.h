#pragma once

#include <memory>
#include <vector>

#include "ptxisoff/iso_movie.h"

/// A node of the tree of boxes that a parse builds: the box's description and its children.
struct BoxNode {
    ISOBoxDescription description;
    BoxNode* parent = nullptr;
    std::vector<std::unique_ptr<BoxNode>> children;

    /// Appends a child for a box whose payload starts at payload (absolute) and has the given size;
    /// its offset is relative to this node's payload (absolute for the root).
    BoxNode* add(std::uint32_t type, std::uint64_t payload, std::uint64_t size);
    std::uint64_t payloadPosition() const; ///< absolute payload position
};

/// Makes the public view of a node's subtree; offsets below a non-root node are made absolute.
std::unique_ptr<ISOBoxNode> makeBoxTreeView(const BoxNode* node);
