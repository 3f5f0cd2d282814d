/*
 * Defines ChartTexts from the QV27K_CHART_TEXTS list under "Chart Texts".
 */
#include "charts/charttexts.h"

QV27K_DEFINE_TEXTS(TChartTexts, ChartTexts, "Chart Texts", QV27K_CHART_TEXTS)
