// LcOpReviewComponents: the scene, document and kernel components a review
// needs, started in the order they depend on each other and stopped in the
// reverse order. The programs and the control start them through here.
#pragma once

namespace LcOpReviewComponents
{
void Initialise();
void Terminate();
} // namespace LcOpReviewComponents
