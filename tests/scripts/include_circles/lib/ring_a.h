#pragma once
// Half of a circle: its .cpp needs the other half, whose .cpp needs this one.
