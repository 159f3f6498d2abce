/*
 * Publishes the most recently constructed buffer through a global pointer, which
 * ClearFormatPainterBuffer uses to reset the attributes.
 */
#include "FormatPainterBuffer.h"

namespace
{
CFormatPainterBuffer* g_pFormatPainterBuffer = nullptr;
} // namespace

CFormatPainterBuffer::CFormatPainterBuffer()
{
    g_pFormatPainterBuffer = this;
}

CFormatPainterBuffer::~CFormatPainterBuffer()
{
    // A buffer constructed later may have replaced the pointer; that one must stay published.
    if (g_pFormatPainterBuffer == this)
    {
        g_pFormatPainterBuffer = nullptr;
    }
}

CFormatPainterBuffer* CFormatPainterBuffer::GetInstance()
{
    return g_pFormatPainterBuffer;
}

void ClearFormatPainterBuffer()
{
    CFormatPainterBuffer* pBuffer = CFormatPainterBuffer::GetInstance();
    if (pBuffer == nullptr)
    {
        return;
    }
    const int nStart = pBuffer->GetStart();
    *pBuffer = CRichTextFormattingBlock();
    pBuffer->SetStart(nStart);
}
