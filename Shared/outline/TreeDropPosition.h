#pragma once

class CTreeNode;

// Where a drop onto the tree would insert: into the target folder before
// its displayed child number nIndex (0-based; equal to the count for the
// end). The marker is drawn above the top edge of nMarkerRow, which may
// equal the row count. ok is false when the point gives no position.
struct TreeDropPosition
{
    bool ok = false;
    CTreeNode* target = nullptr;
    int index = 0;
    int markerRow = -1;
};
