#LcUStream-V1.1 ascii double release utf8 tarnwick:72
             -1
              0
  "Pumps by type"
           2
              3
           1
  ""
           1
           0
           0
           0
           9
           3
           1
           1
              1
  DEF 100 LcOaRefMultiString
  {
    "Part"
    "Part"
  }
  DEF 101 LcOaRefMultiString
  {
    "Type"
    "Type"
  }
           0
           3
              0
           0
  "Valves ä"
           0
           1
           1
           1
           7
           2
           0
           0
              2
  USE 100
  USE 101
           0
           6
              4
  "Valve"
  USE 100
  NULL_OBJECT
           0
           1
              0
           2
  ""
           2
           0
           0
           0
           9
           3
           1
           0
              0
           2
           1
