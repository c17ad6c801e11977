// What a program that opens and draws review documents starts before it
// opens one and ends after: the error posting (every post accepted, so
// nothing waits on a user), time, the traversal, the scene classes a
// document holds, chunk streams, paging, the kernel with its standard and
// shadow elements, the viewer and lights, the kernel's texts from beside
// the libraries and the built-in document plug-ins. The command-line
// programs and the benchmarks that time a program's road share it, so
// they start the same components in the same order.
#pragma once

void TkStartViewing();
void TkEndViewing();
