#pragma once
// The other half of the circle.
