#pragma once

// Makes the process per-monitor DPI aware; failures are only logged. Call
// once, before any window exists.
void InitDpiAwareness();
