#pragma once

/// Registers the interface and theme resource sets; the program calls it before the application exists.
void ztvInitResources();
