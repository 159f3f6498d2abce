#pragma once

#include "Shared/document/RichTextFormattingBlock.h"

// The format painter's block: the format picked up at the caret, applied
// later. One process-wide object, defined among the program's static
// objects, publishes itself for its lifetime.
class CFormatPainterBuffer : public CRichTextFormattingBlock
{
public:
    CFormatPainterBuffer();
    ~CFormatPainterBuffer() override;

    using CRichTextFormattingBlock::operator=;

    // Null outside the object's lifetime.
    static CFormatPainterBuffer* GetInstance();

    CFormatPainterBuffer(const CFormatPainterBuffer&) = delete;
    CFormatPainterBuffer& operator=(const CFormatPainterBuffer&) = delete;
};

// Removes every attribute of the process-wide block (its start stays).
void ClearFormatPainterBuffer();
